/*
 * Checks that quitting an app saves each analytics endpoint on both the pause and the quit notice,
 * and not again afterwards. Two recording endpoints append their tagged saves to one journal owned
 * by the test, so the journal shows the number of saves as well as their order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "sdk/analytics/Analytics.h"
#include "support/TempDir.h"

namespace {

using Journal = std::vector<std::string>;

class SavingEndpoint : public Tandem::Endpoint {
 public:
  SavingEndpoint(std::string tag, Journal* journal) : tag_(std::move(tag)), journal_(journal) {}
  Tandem::EndpointType GetLoggerType() override { return Tandem::EndpointType::Bigquery; }
  void Init() override {}
  void Save() override { journal_->push_back(tag_ + ".save"); }
  void LogStandardEvent(Tandem::StandardEventType, const Tandem::EventParams&) override {}
  void LogCustomEvent(const std::string&, const Tandem::EventParams&) override {}
  void Update(float) override {}

 private:
  std::string tag_;
  // Borrowed, so the journal has to outlive the endpoint.
  Journal* journal_;
};

}  // namespace

// The app no longer saves the endpoints itself: its quit goes through the frame loop's notices,
// which the SDK's instance turns into the same saves as before, pause first, then quit.
TEST(AppQuit, SavesEveryEndpointOnThePauseAndTheQuitNoticeThenStopsStepping) {
  testing_support::TempDir data;
  // Declared outside the app's block, so it can still be read after the app is destroyed.
  Journal journal;
  app::AppOptions o;
  o.dataDir = data.path();
  o.assetsDir = app::DefaultAssetsDir();
  o.logToStderr = false;
  {
    app::App app(o);
    Tandem::Analytics::AddEndpoint(std::make_shared<SavingEndpoint>("first", &journal));
    Tandem::Analytics::AddEndpoint(std::make_shared<SavingEndpoint>("second", &journal));
    for (int i = 0; i < 5; ++i) app.Step(0.05);
    EXPECT_TRUE(journal.empty()) << "frames save nothing";
    app.Quit();
    // Two notices times two endpoints give 4 entries; the order shows that the first notice
    // reaches both endpoints before the second one starts.
    EXPECT_EQ(journal, (Journal{"first.save", "second.save", "first.save", "second.save"}));
    auto frames = app.world().clock().frameCount();
    app.Step(0.05);
    EXPECT_EQ(app.world().clock().frameCount(), frames) << "a quit app is not stepped";
    app.Quit();
  }
  EXPECT_EQ(journal.size(), 4u) << "neither a second Quit nor the app's end saves again";
}
