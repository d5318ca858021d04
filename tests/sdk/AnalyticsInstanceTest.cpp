/*
 * Checks that the Analytics component passes the engine's frame, pause and quit notices on to the
 * endpoints and lives exactly once in the world. Two recording endpoints write into one shared
 * journal, so their relative order is visible too. The statics are reset first, then the endpoints
 * are added and the component created; the frame loop drives everything after that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/FrameLoop.h"
#include "sdk/analytics/Analytics.h"
#include "support/RuntimeFixture.h"

namespace Tandem {
namespace {

using Journal = std::vector<std::string>;

// Notes the instance's calls: "bq.save", "bq.update 0.02".
class NoticeEndpoint : public Endpoint {
 public:
  NoticeEndpoint(std::string tag, Journal* journal) : tag_(std::move(tag)), journal_(journal) {}
  EndpointType GetLoggerType() override { return EndpointType::Bigquery; }
  void Init() override {}
  void Save() override { journal_->push_back(tag_ + ".save"); }
  void LogStandardEvent(StandardEventType, const EventParams&) override {}
  void LogCustomEvent(const std::string&, const EventParams&) override {}
  // Default stream formatting rounds to six significant digits, so the float step prints as a
  // clean 0.02.
  void Update(float deltaTime) override {
    std::ostringstream line;
    line << tag_ << ".update " << deltaTime;
    journal_->push_back(line.str());
  }

 private:
  std::string tag_;
  Journal* journal_;
};

class AnalyticsInstanceTest : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    Analytics::ResetStatics();
    Analytics::AddEndpoint(std::make_shared<NoticeEndpoint>("bq", &journal));
    Analytics::AddEndpoint(std::make_shared<NoticeEndpoint>("dd", &journal));
    Analytics::CreateInstance(world());
  }
  // Drops the endpoints while the journal they point to still exists.
  void TearDown() override { Analytics::ResetStatics(); }

  Journal journal;
  engine::FrameLoop loop{world()};
};

}  // namespace

TEST_F(AnalyticsInstanceTest, ForwardsFrameUpdatesWithTheScaledStep) {
  loop.Step(0.02);
  // At half speed a 0.02 s step reaches the endpoints as 0.01.
  world().clock().SetTimeScale(0.5f);
  loop.Step(0.02);
  EXPECT_EQ(journal, (Journal{"bq.update 0.02", "dd.update 0.02", "bq.update 0.01", "dd.update 0.01"}));
}

TEST_F(AnalyticsInstanceTest, SavesEveryEndpointOnPauseAndOnQuitButNotOnResume) {
  loop.Pause(true);
  EXPECT_EQ(journal, (Journal{"bq.save", "dd.save"}));
  journal.clear();
  loop.Pause(false);
  EXPECT_TRUE(journal.empty()) << "nothing is saved on resume";
  loop.Quit();
  // The journal was empty before Quit(), so all four saves come from quitting alone.
  EXPECT_EQ(journal, (Journal{"bq.save", "dd.save", "bq.save", "dd.save"})) << "the pause notice, then the quit notice";
}

TEST_F(AnalyticsInstanceTest, OneInstanceThatSurvivesSceneLoadsAndReadsEmptyOnceGone) {
  engine::GameObject* object = world().FindObject("TandemAnalytics");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Analytics::instance.get(), object->GetComponent<Analytics>());
  Analytics::CreateInstance(world());
  EXPECT_EQ(world().FindObjectsOfType<Analytics>().size(), 1u) << "a second call keeps the first instance";
  world().RegisterScene(0, "Empty", [](engine::World&) {});
  world().LoadSceneNow(0);
  EXPECT_EQ(world().FindObject("TandemAnalytics"), object);
  // Clear() removes even the object that survived the scene load, and the static reference then
  // reads as empty.
  world().Clear();
  EXPECT_FALSE(Analytics::instance);
  loop.Quit();
  EXPECT_TRUE(journal.empty()) << "without the instance nobody forwards the notices";
}

}  // namespace Tandem
