/*
 * Runs a Phone on an engine runtime and checks that the two work together: configuration, frame
 * stepping, notifications, device profile and shutdown. The fixture gives each runtime a temporary
 * data directory and one manual clock, and collects the phone's journal lines in lines_. Tests
 * write a configuration file first if they need one, then build the runtime and the phone on it.
 * After that runtime->Step moves frame time, while clock_->Advance moves the real clock, and the
 * tests compare callbacks, journal lines and recorded pulses.
 */
#include "platform/Phone.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/base/FieldReader.h"
#include "engine/runtime/Runtime.h"
#include "platform/HapticFeedback.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class PhoneTest : public ::testing::Test {
 protected:
  // The runtime shares clock_ with the fixture, so a test that advances the clock changes the real
  // time the runtime reads. Frame time is separate and comes from the Step arguments.
  std::unique_ptr<engine::Runtime> MakeRuntime(engine::DeviceProfile device = engine::DeviceProfile::DefaultAndroidPhone()) {
    engine::RuntimeOptions o;
    o.dataDir = dir_.path();
    o.logToStderr = false;
    o.realClock = clock_;
    o.device = device;
    return std::make_unique<engine::Runtime>(std::move(o));
  }
  PhoneOptions Options() {
    PhoneOptions o;
    // The callback captures the fixture. That holds because the phones are locals of the test body
    // and end before lines_ does.
    o.journal = [this](const Journal::Line& l) { lines_.push_back(l); };
    return o;
  }
  fs::path WriteFile(const std::string& name, const std::string& text) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(dir_.path() / name) << text;
    return dir_.path() / name;
  }

  testing_support::TempDir dir_;
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
  std::vector<Journal::Line> lines_;
};

TEST_F(PhoneTest, TheFrameLoopStepsTheStandInsWithItsConfiguration) {
  // Options sets no configFile, so the phone picks up this file from the runtime's data directory.
  // It has to exist before the phone is built.
  WriteFile("test-platform.json", R"({"ads": {"consentDialogState": "applies", "initDelay": 0.25}})");
  auto runtime = MakeRuntime();
  for (int i = 0; i < 2; ++i) runtime->Step(0.125);  // the phone may join a loop that is running
  Phone phone(*runtime, Options());
  EXPECT_EQ(&Phone::Current(), &phone);

  std::vector<double> initialisedAt;
  phone.ads.callbacks.sdkInitialized = [&](const SdkConfiguration& c) {
    EXPECT_EQ(c.consentDialogState, ConsentDialogState::Applies);
    initialisedAt.push_back(runtime->world.clock().unscaledTime());
  };
  phone.ads.SetSdkKey("key");
  phone.ads.InitializeSdk();
  runtime->world.clock().SetTimeScale(0);  // a paused game does not hold the network back
  for (int i = 0; i < 8; ++i) runtime->Step(0.125);  // binary fractions: the times add up exactly
  ASSERT_EQ(initialisedAt.size(), 1u);
  // Two frames before the phone make 0.25 s and initDelay adds 0.25 s, giving 0.5. The loop runs
  // on to 1.25 s, so a repeated callback would show in the count above.
  EXPECT_EQ(initialisedAt[0], 0.5);

  // Notifications are delivered by the frame loop when the real clock passes their fire time.
  phone.notifications.RegisterNotificationChannel({"c", "C", "", 4});
  phone.notifications.SendNotification({"t", "x", clock_->UtcNow() + std::chrono::minutes(5)}, "c");
  // Advancing the clock exactly to the fire time shows nothing by itself. The next Step delivers
  // the notification, however short that frame is.
  clock_->Advance(std::chrono::minutes(5));
  EXPECT_TRUE(phone.notifications.schedule().shown.empty());
  runtime->Step(0.02);
  EXPECT_EQ(phone.notifications.schedule().shown.size(), 1u);
  EXPECT_EQ(lines_.back().value("k", ""), "notify");
}

TEST_F(PhoneTest, EitherThePhoneOrTheRuntimeMayEndFirst) {
  auto runtime = MakeRuntime();
  {
    Phone phone(*runtime, Options());
  }
  EXPECT_FALSE(Phone::HasCurrent());
  runtime->Step(0.02);  // the frame loop no longer steps the phone that is gone
  EXPECT_THROW(Phone::Current(), std::logic_error);

  auto phone = std::make_unique<Phone>(*runtime, Options());
  // The runtime goes first here, so the phone's destructor has to cope without it. No expectation
  // follows: the test passes by getting through both resets.
  runtime.reset();
  phone.reset();
}

TEST_F(PhoneTest, ABadConfigurationFileFailsTheStartNamingIt) {
  auto runtime = MakeRuntime();
  PhoneOptions o = Options();
  o.configFile = WriteFile("ads.json", R"({"ads": {"show": "skip"}})");
  try {
    Phone phone(*runtime, o);
    // Reached only when the constructor did not throw. An exception of another type leaves the
    // test body, and gtest reports that as a failure too.
    ADD_FAILURE() << "the phone started";
  } catch (const engine::FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("ads.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'ads.show'"), std::string::npos) << e.what();
  }
}

TEST_F(PhoneTest, TheDeviceProfileSaysWhetherThereIsAVibratorAndAHapticEngine) {
  const fs::path shipped = fs::path(TOBIN_SOURCE_DIR) / "assets" / "devices" / "android-phone.json";
  engine::DeviceProfile android = engine::DeviceProfile::Load(shipped);
  EXPECT_TRUE(android.hasVibrator) << "a profile without the flags keeps the defaults";
  EXPECT_FALSE(android.hasHapticEngine);

  std::ifstream in(shipped);
  nlohmann::json profile = nlohmann::json::parse(in);
  // The copy keeps the rest of the shipped profile, so the two flags are the only difference.
  profile["hasVibrator"] = false;
  profile["hasHapticEngine"] = true;
  engine::DeviceProfile quiet = engine::DeviceProfile::Load(WriteFile("quiet.json", profile.dump()));
  EXPECT_FALSE(quiet.hasVibrator);
  EXPECT_TRUE(quiet.hasHapticEngine);
  profile["hasVibrator"] = "no";
  EXPECT_THROW(engine::DeviceProfile::Load(WriteFile("bad.json", profile.dump())), std::runtime_error);

  auto runtime = MakeRuntime(quiet);
  Phone phone(*runtime, Options());
  runtime->Step(0.5);
  phone.vibrator.Vibrate(20);
  // A pulse on a device without a vibrator is still recorded and journaled, with felt false. The
  // 0.5 is the unscaled time after the single step above.
  EXPECT_EQ(phone.vibrator.pulses(), (std::vector<Vibrator::Pulse>{{20, 0.5, false}}));
  EXPECT_EQ(lines_.back().dump(), R"({"k":"vibrate","ms":20,"unscaled":0.5,"felt":false})");

  auto* haptics = runtime->world.CreateObject("VibrationManager")->AddComponent<HapticFeedback>();
  EXPECT_TRUE(haptics->IsSupported());
  haptics->Play(HapticStyle::LightImpact);
  // The haptic is felt although hasVibrator is false: this follows from hasHapticEngine, so the
  // two flags count separately.
  EXPECT_EQ(phone.vibrator.haptics(), (std::vector<Vibrator::Haptic>{{HapticStyle::LightImpact, 0.5, true}}));

  auto normal = MakeRuntime();
  Phone other(*normal, Options());
  other.vibrator.Vibrate(20);
  EXPECT_TRUE(other.vibrator.pulses().back().felt);
}

}  // namespace
}  // namespace platform
