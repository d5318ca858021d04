#pragma once
// The whole app on a temporary data folder with the shipped configuration and packs: its real
// phone stand-ins (vibrator, notifications on disk), a hand-moved real clock, a launcher that
// records the addresses the app opens, a trace of every channel raise and the log. Launch is one
// start of the app as a phone makes it; a second Launch quits the first, so only the data folder
// carries over. The level plays through the stage flow's channels (the answer buttons are the
// screen's), and the services' own buttons are tapped through the input path.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/base/Channel.h"
#include "engine/render/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/services/PrefsStore.h"
#include "sdk/analytics/Analytics.h"
#include "support/RecordingEndpoint.h"
#include "support/TempDir.h"
#include "ui/UIManager.h"

namespace testing_support {

class GameTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 32;  // a binary fraction: game times add up exactly

  TempDir data;
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<app::App> app;
  std::shared_ptr<RecordingEndpoint> endpoint;
  std::vector<std::string> trace;     // "Owner.Channel [args]"
  std::vector<std::string> logLines;  // warnings and errors
  std::vector<std::string> opened;    // addresses handed to the system
  bool systemOpensAddresses = true;

  void TearDown() override {
    Quit();
    engine::SetChannelTrace({});
  }

  // Whatever an earlier install left in the preferences file, written before the app starts.
  void StoreBeforeLaunch(const std::function<void(engine::PrefsStore&)>& write) {
    engine::PrefsStore prefs(data.path() / "prefs.sqlite");
    write(prefs);
  }

  // Starts the app and runs it until level 1 (or the reached level) waits on the menu.
  void Launch() {
    Quit();
    trace.clear();
    logLines.clear();
    app::AppOptions o;
    o.dataDir = data.path();
    o.assetsDir = app::DefaultAssetsDir();
    o.logToStderr = false;
    o.realClock = clock;
    // The advert network starts only with the app's mediation key, which comes with the SDK's
    // settings asset; until the app loads that asset, the test gives one.
    o.onRuntimeStarted = [](engine::Runtime&) {
      if (Tandem::Analytics::settings.MediationSDKKey.empty()) Tandem::Analytics::settings.MediationSDKKey = "services-test";
    };
    app = std::make_unique<app::App>(o);
    app->runtime().urls.SetLauncher([this](const std::string& url) {
      opened.push_back(url);
      return systemOpensAddresses;
    });
    app->runtime().log.AddSink([this](engine::Severity s, std::string_view text) {
      if (s >= engine::Severity::Warning) logLines.emplace_back(text);
    });
    endpoint = std::make_shared<RecordingEndpoint>();
    Tandem::Analytics::AddEndpoint(endpoint);
    engine::SetChannelTrace([this](std::string_view name, const nlohmann::json& args) {
      trace.push_back(std::string(name) + " " + args.dump());
    });
    WaitFor([this] { return SawStart("LevelManager.OnLevelSelected "); }, 5, "the first level selection");
  }
  void Quit() {
    if (!app) return;
    app->Quit();
    app.reset();
  }

  engine::World& world() { return app->world(); }
  platform::Phone& phone() { return app->phone(); }
  template <class T>
  T* Find() {
    return world().FindObjectOfType<T>(true);
  }
  engine::GameObject* Object(const std::string& path) { return world().FindObject(path, true); }
  bool Shown(const std::string& path) {
    engine::GameObject* o = Object(path);
    return o && o->activeInHierarchy();
  }

  void Wait(double seconds) {
    const double end = world().clock().unscaledTime() + seconds - 1e-9;
    while (world().clock().unscaledTime() < end) app->Step(kStep);
  }
  // Runs frames until `done` holds, for at most `seconds` of game time; fails the test otherwise.
  bool WaitFor(const std::function<bool()>& done, double seconds, const std::string& what) {
    const double end = world().clock().unscaledTime() + seconds;
    while (!done()) {
      if (world().clock().unscaledTime() >= end) {
        ADD_FAILURE() << "no " << what << " within " << seconds << " s";
        return false;
      }
      app->Step(kStep);
    }
    return true;
  }

  bool Saw(const std::string& line) const { return std::find(trace.begin(), trace.end(), line) != trace.end(); }
  bool SawStart(const std::string& start) const {
    return std::any_of(trace.begin(), trace.end(), [&](const std::string& l) { return l.starts_with(start); });
  }
  std::size_t Count(const std::string& line) const {
    return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), line));
  }

  engine::TapResult Tap(const std::string& path) { return engine::Input::TapObject(world(), path); }
  // Whether a tap on the object would click its own button right now.
  bool Tappable(const std::string& path) {
    engine::GameObject* o = world().FindUnique(path);
    if (!o) return false;
    engine::TapResult r = engine::Input::Reach(world(), o->ScreenRect().Center());
    return r.error.empty() && r.receiver && &r.receiver->gameObject() == o;
  }
  // Runs frames until a tap on the object would click it: a panel that opens while the black
  // screen is still fading out takes taps only once the screen is clear.
  bool WaitUntilTappable(const std::string& path, double seconds = 5) {
    return WaitFor([&] { return Tappable(path); }, seconds, path + " to take taps");
  }
  void TapOk(const std::string& path) {
    engine::TapResult r = Tap(path);
    ASSERT_TRUE(r.clicked) << path << ": " << r.error;
  }

  // Taps to start (as the screen's button does) and waits for the first question.
  void StartLevel() {
    UIManager::OnTapToStartButtonPressed.Raise();
    WaitForQuestion(0);
  }
  void WaitForQuestion(int stage) {
    WaitFor([&] { return Saw("StageManager.OnIntroAnimEnded [" + std::to_string(stage) + "]"); }, 20,
            "question of stage " + std::to_string(stage));
  }
  // The right answers of the shipped level 1, stage by stage (both are right on the second).
  static engine::Channel<>& RightAnswer(int stage) {
    return stage == 1 ? UIManager::OnAnswer2ButtonPressed : UIManager::OnAnswer1ButtonPressed;
  }
  static engine::Channel<>& WrongAnswer(int stage) {
    return stage == 0 || stage == 2 ? UIManager::OnAnswer2ButtonPressed : UIManager::OnAnswer3ButtonPressed;
  }
  // From the question of `stage`, answers right and waits for the next question.
  void PassStage(int stage) {
    trace.clear();
    RightAnswer(stage).Raise();
    WaitForQuestion(stage + 1);
  }
  // From the menu of level 1 to the moment the third stage's intro begins.
  void PlayToThirdStage() {
    StartLevel();
    PassStage(0);
    trace.clear();
    RightAnswer(1).Raise();
    WaitFor([this] { return Saw("StageManager.OnStageGenerated []"); }, 20, "third stage's intro");
  }

  std::int64_t Pref(const std::string& key, std::int64_t def = -1) { return app->runtime().prefs.GetInt64(key, def); }
};

}  // namespace testing_support
