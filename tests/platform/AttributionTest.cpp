/*
 * Checks when the attribution callback arrives, what holds it back, and what the journal records
 * on the way. A test builds an Attribution from a config, starts it and moves time on by hand, one
 * eighth of a second a frame. The callback and the journal both write into the fixture's vectors,
 * which the checks then read. Make has to come first, since it creates the object that the other
 * calls use.
 */
#include "platform/Attribution.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

class AttributionTest : public ::testing::Test {
 protected:
  void Make(AttributionConfig config) { sdk = std::make_unique<Attribution>(std::move(config), journal); }
  AttributionSettings Settings() {
    AttributionSettings s;
    s.appToken = "apptoken123";
    s.environment = AttributionEnvironment::Production;
    s.sendInBackground = true;
    // Notes the time of the frame being run. Multiples of 0.125 are exact in binary, so the
    // arrival can be compared with 0.5 by plain equality.
    s.attributionChanged = [this](const AttributionRecord& r) { received.push_back({r, frame * 0.125}); };
    return s;
  }
  void Step(int frames = 1) {
    // The frame goes up before Update is called, so a callback raised inside it sees the same
    // time.
    for (int i = 0; i < frames; ++i) sdk->Update(++frame * 0.125);
  }

  struct Received {
    AttributionRecord record;
    double at;
  };
  // Declared ahead of the journal that writes here and of the object that uses the journal, so
  // both are destroyed before it.
  std::vector<Journal::Line> lines;
  Journal journal{[this](const Journal::Line& l) { lines.push_back(l); }};
  std::unique_ptr<Attribution> sdk;
  std::vector<Received> received;
  int frame = 0;
};

TEST_F(AttributionTest, StartKeepsTokenAndEnvironmentAndTheRecordComesAfterTheDelay) {
  AttributionConfig config;
  config.record = AttributionRecord{"adid-1", "Paid", "", "", "", "", "", ""};  // empty fields allowed
  config.delaySeconds = 0.5;
  Make(config);
  sdk->Start(Settings());
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(lines.back().dump(),
            R"({"k":"attribution","e":"start","token":"apptoken123","environment":"production","background":true,"offline":false})");
  // Three frames reach 0.375, short of the 0.5 delay. The fourth lands on it exactly.
  Step(3);
  EXPECT_TRUE(received.empty());
  Step(40);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].at, 0.5);
  EXPECT_EQ(received[0].record, *config.record);
  // The "?" would come back if the field were missing, so an empty field is journalled as empty
  // and not left out.
  EXPECT_EQ(lines.back().value("adgroup", "?"), "");

  sdk->Start(Settings());
  EXPECT_EQ(lines.back().value("ignored", ""), "already started");
  sdk->SetRecord(AttributionRecord{"adid-1", "Organic", "", "", "", "", "Organic", "t0"});
  EXPECT_EQ(received.size(), 1u) << "a changed record comes on a later frame";
  Step();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].record.network, "Organic");
}

TEST_F(AttributionTest, OfflineModeIsKeptWithEveryTrackedEventAndHoldsTheCallbackBack) {
  AttributionConfig config;
  config.delaySeconds = 0;
  Make(config);
  sdk->TrackEvent("early");
  EXPECT_EQ(lines.back().value("ignored", ""), "not started");
  sdk->SetOfflineMode(true);
  sdk->Start(Settings());
  sdk->TrackEvent("abc1");
  // The delay is zero, so only offline mode can be holding the record back.
  Step(10);
  EXPECT_TRUE(received.empty()) << "offline: no attribution arrives";
  sdk->SetOfflineMode(false);
  sdk->TrackEvent("abc2");
  EXPECT_EQ(lines.back().dump(), R"({"k":"attribution","e":"track","token":"abc2","offline":false})");
  EXPECT_TRUE(received.empty()) << "back online: the attribution comes on a later frame";
  Step();
  EXPECT_EQ(received.size(), 1u);
  EXPECT_EQ(lines.back().value("e", ""), "attribution");
  // Each event keeps the offline state of its own moment. "early" is absent, because it was
  // ignored before the start.
  EXPECT_EQ(sdk->tracked(), (std::vector<Attribution::TrackedEvent>{{"abc1", true}, {"abc2", false}}));
  EXPECT_EQ(sdk->offlineChanges(), (std::vector<bool>{true, false}));
}

TEST_F(AttributionTest, WithoutARecordOrAnAppTokenNoCallbackEverComes) {
  AttributionConfig none;
  none.record.reset();
  Make(none);
  sdk->Start(Settings());
  Step(100);
  EXPECT_TRUE(received.empty());

  // A second object with the default config, so that the empty token is what stops the start.
  Make(AttributionConfig{});
  AttributionSettings noToken = Settings();
  noToken.appToken.clear();
  sdk->Start(noToken);
  Step(100);
  EXPECT_FALSE(sdk->IsStarted());
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(lines.back().value("error", ""), "no app token");
}

}  // namespace
}  // namespace platform
