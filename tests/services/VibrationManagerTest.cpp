// The vibration manager on a runtime with the phone's vibrator stand-in: which pulse each entry
// point plays, the success pulses on the game clock, one manager per process across scene loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/World.h"
#include "platform/HapticFeedback.h"
#include "platform/Phone.h"
#include "services/SettingsManager.h"
#include "services/VibrationManager.h"
#include "support/RuntimeFixture.h"

namespace {

using Pulses = std::vector<std::int64_t>;

class VibrationManagerTest : public testing_support::RuntimeFixture {
 protected:
  std::unique_ptr<platform::Phone> phone = std::make_unique<platform::Phone>(*runtime);
  SettingsManager* settings = nullptr;
  VibrationManager* vibration = nullptr;

  void SetUp() override {
    engine::World::BuildScope scope(world());
    settings = world().CreateObject("settingsManager")->AddComponent<SettingsManager>();
    vibration = world().CreateObject("vibrationManager")->AddComponent<VibrationManager>();
    vibration->successDuration = 11;
    vibration->impactLightDuration = 22;
    vibration->impactHeavyDuration = 33;
    vibration->failureDuration = 44;
  }
  void TearDown() override { world().Clear(); }

  Pulses Lengths() const {
    Pulses out;
    for (auto& p : phone->vibrator.pulses()) out.push_back(p.milliseconds);
    return out;
  }
};

TEST_F(VibrationManagerTest, EachEntryPointPlaysItsOwnLength) {
  struct Case {
    const char* name;
    std::function<void(VibrationManager&)> call;
    Pulses pulses;
  };
  const std::vector<Case> cases = {
      {"light", [](VibrationManager& v) { v.VibrateLight(); }, {22}},
      {"heavy", [](VibrationManager& v) { v.VibrateHeavy(); }, {33}},
      {"failure", [](VibrationManager& v) { v.VibrateFailure(); }, {44}},
      {"success", [](VibrationManager& v) { v.VibrateSuccess(); }, {11, 11}},
  };
  Frames(1);
  std::size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(*VibrationManager::Instance());
    Wait(0.25);
    Pulses now = Lengths();
    EXPECT_EQ(Pulses(now.begin() + static_cast<std::ptrdiff_t>(before), now.end()), c.pulses);
    before = now.size();
  }
  EXPECT_TRUE(phone->vibrator.haptics().empty()) << "the haptic-feedback component is never played";
}

// The second pulse waits a tenth of a second of game time, so a slowed or paused game delays it.
TEST_F(VibrationManagerTest, TheSuccessPulsesAreATenthOfAGameSecondApart) {
  constexpr double kStep = 1.0 / 64;
  Frames(1, kStep);
  for (float scale : {1.0f, 0.5f, 0.25f}) {
    SCOPED_TRACE(scale);
    world().clock().SetTimeScale(scale);
    const std::size_t first = phone->vibrator.pulses().size();
    vibration->VibrateSuccess();
    Wait(1, kStep);
    const auto& pulses = phone->vibrator.pulses();
    ASSERT_EQ(pulses.size(), first + 2);
    const double apart = pulses[first + 1].at - pulses[first].at;
    EXPECT_GE(apart, 0.1 / scale - 1e-9);
    EXPECT_LT(apart, 0.1 / scale + kStep + 1e-9) << "within a frame of the tenth of a game second";
  }

  world().clock().SetTimeScale(0);
  vibration->VibrateSuccess();
  Wait(1, kStep);
  EXPECT_EQ(Lengths().size(), 7u) << "a paused game holds the second pulse back";
  world().clock().SetTimeScale(1);
  Wait(0.25, kStep);
  EXPECT_EQ(Lengths().size(), 8u);
}

// The first manager stays for the process; a scene that brings another keeps the first, and the
// settings manager of the new scene is the one consulted from then on.
TEST_F(VibrationManagerTest, OneManagerPerProcessAcrossSceneLoads) {
  Frames(1);
  ASSERT_EQ(VibrationManager::Instance(), vibration);
  EXPECT_NE(vibration->GetComponent<platform::HapticFeedback>(), nullptr);
  bool hapticsOnInNewScene = false;
  world().RegisterScene(3, "Next", [&](engine::World& w) {
    engine::World::BuildScope scope(w);
    w.CreateObject("settingsManager")->AddComponent<SettingsManager>();
    w.CreateObject("secondVibrationManager")->AddComponent<VibrationManager>();
    hapticsOnInNewScene = true;
  });
  world().LoadSceneNow(3);
  Frames(1);
  ASSERT_TRUE(hapticsOnInNewScene);
  EXPECT_EQ(world().FindObject("secondVibrationManager", true), nullptr) << "the later manager removed itself";
  EXPECT_NE(world().FindObject("vibrationManager"), nullptr);
  EXPECT_EQ(VibrationManager::Instance(), vibration);
  vibration->VibrateLight();
  EXPECT_EQ(Lengths(), (Pulses{22})) << "the new scene's settings manager is found";

  // A scene without one: nothing to consult, nothing vibrates.
  world().RegisterScene(4, "Bare", [](engine::World&) {});
  world().LoadSceneNow(4);
  Frames(1);
  vibration->VibrateLight();
  vibration->VibrateHeavy();
  EXPECT_EQ(Lengths(), (Pulses{22}));
}

}  // namespace
