// The publisher SDK on its own: this program links the SDK's library, the platform stand-ins its
// interfaces are served by, and the engine, nothing of the game. It starts the SDK as an app does,
// logs events into a collector on loopback, and shows the consent screen headless where the
// advert network says consent applies.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "SdkFixture.h"
#include "engine/scene/GameObject.h"
#include "sdk/adverts/AdManager.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/consent/ConsentScreen.h"
#include "sdk/analytics/DeltaDNAEndpoint.h"
#include "sdk/consent/DataPermissionPanel.h"

namespace {

// An event collector on 127.0.0.1 that keeps the event names of every batch it is sent.
class LoopbackCollector {
 public:
  LoopbackCollector() {
    auto take = [this](const httplib::Request& request, httplib::Response& response) {
      const auto body = nlohmann::json::parse(request.body, nullptr, false);
      std::lock_guard lock(mutex_);
      if (body.is_object() && body.contains("eventList"))
        for (const auto& event : body["eventList"]) names_.push_back(event.value("eventName", ""));
      response.status = 200;
    };
    server_.Put(".*", take);
    server_.Post(".*", take);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackCollector() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> names_;
};

class SdkAloneTest : public testing_support::SdkFixture {
 protected:
  LoopbackCollector collector;

  void SetUp() override {
    settings["DeltaDNAAPIURL"] = collector.url();
    settings["MediationSDKKey"] = "test-mediation-key";
    std::ofstream(dataDir.path() / "test-platform.json") << R"({"ads": {"consentDialogState": "applies"}})";
  }

  bool Sent(const std::string& name) {
    for (const auto& n : collector.names())
      if (n == name) return true;
    return false;
  }
  // Frames (web requests answered between them) until `done` holds or `seconds` of game time pass.
  bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
    const double end = Now() + seconds;
    while (!done() && Now() < end) {
      Step(0.05);
      Settle();
    }
    return done();
  }
};

TEST_F(SdkAloneTest, EventsReachTheCollectorOnLoopback) {
  Start();
  Tandem::Analytics::LogLevelStarted("1001");
  Tandem::Analytics::LogLevelSucceeded("1001", 12);
  ASSERT_TRUE(RunUntil([this] { return Sent("varnetAttribution") && Tandem::DeltaDNAEndpoint::eventLog.Size() == 0; }))
      << "the collector did not take every event";
  // The SDK's own start-up events went first, then the caller's in the order logged, then the
  // attribution the attribution SDK reported later; each once.
  EXPECT_EQ(collector.names(),
            (std::vector<std::string>{"newPlayer", "gameStarted", "clientDevice", "level_start", "level_complete",
                                      "varnetAttribution"}));
  // The native bridge heard them as well.
  bool bridged = false;
  for (const auto& event : Bridge()) bridged = bridged || event.value("type", "") == "level_start";
  EXPECT_TRUE(bridged);
}

TEST_F(SdkAloneTest, TheConsentScreenShowsWhereConsentApplies) {
  Start();
  ASSERT_NE(Tandem::AdManager::Instance(), nullptr);
  ASSERT_TRUE(RunUntil([] { return static_cast<bool>(Tandem::ConsentScreen::dataPermissionPanel); }))
      << "the advert manager never showed the consent screen";
  auto* panel = Tandem::ConsentScreen::dataPermissionPanel->GetComponentInChildren<Tandem::DataPermissionPanel>(true);
  ASSERT_NE(panel, nullptr);
  engine::GameObject* page0 = runtime->world.FindUnique("pages0", true);
  ASSERT_NE(page0, nullptr);
  EXPECT_TRUE(page0->activeInHierarchy());
  // The screen's dispatch is an event like any other, on the native bridge.
  bool dispatched = false;
  for (const auto& event : Bridge()) dispatched = dispatched || event.value("type", "") == "admanager_consentscreendispatched";
  EXPECT_TRUE(dispatched);
}

}  // namespace
