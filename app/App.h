#pragma once
// One run of the game app, as a phone would start it: engine services on a data folder, the SDK's
// analytics state, the configuration, then the loader scene, which loads the game scene. Both front
// ends step it through its frame loop; Quit sends the pause and quit notices through the same loop
// and saves the preferences. Everything static starts afresh with each App, as in a new process.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/GameConfig.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/runtime/Runtime.h"
#include "platform/Phone.h"

namespace app {

struct AppOptions {
  std::filesystem::path dataDir;
  std::filesystem::path assetsDir;
  std::optional<std::filesystem::path> deviceFile;
  std::optional<std::string> packServer;  // overrides the configured pack server base address
  std::optional<std::string> collector;   // overrides the SDK settings' collector address (DeltaDNAAPIURL)
  std::uint64_t seed = 1;
  bool logToStderr = true;
  std::shared_ptr<engine::RealClock> realClock;
  bool developmentBuild = false;  // the engine's development-build flag (the SDK's debug buttons)
  // Called once the engine runtime exists and before the SDK starts or any scene loads, so an
  // observer (the headless driver's trace) sees start-up as well.
  std::function<void(engine::Runtime&)> onRuntimeStarted;
  // Every line of the platform stand-ins (adverts, attribution, notifications, vibrator), from
  // the first one of start-up on; none: they go nowhere.
  platform::Journal::Sink journal;
};

// The build's built-in files folder (configuration and the packs that ship with the app).
std::filesystem::path DefaultAssetsDir();

class App {
 public:
  // Throws ConfigError (or the device profile's or SDK settings' error) when the app cannot start.
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // One frame of dt (the headless driver's fixed step); nothing once quit.
  void Step(double dt) { loop_->Step(dt); }
  // The phone's pause and quit notices; the app is not stepped afterwards.
  void Quit();

  engine::Runtime& runtime() { return *runtime_; }
  engine::World& world() { return runtime_->world; }
  engine::FrameLoop& loop() { return *loop_; }
  platform::Phone& phone() { return *phone_; }
  const GameConfig& config() const { return config_; }

 private:
  void ReadFirstPackAhead();
  AppOptions options_;
  GameConfig config_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<platform::Phone> phone_;  // after the runtime: the stand-ins use its services
  std::unique_ptr<engine::FrameLoop> loop_;
  bool quit_ = false;
};

}  // namespace app
