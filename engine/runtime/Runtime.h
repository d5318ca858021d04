#pragma once
// Runtime: one running app's engine services — the world and its clocks, the real clock, the
// preferences store, the log, random numbers, the device profile, the master volume and application
// facts, the URL opener, web requests and the download cache ("bundle-cache" in the data folder).
//
// Components reach their runtime through their world (Component::runtime()). The static facades
// the game code uses (Time, PlayerPrefs, Debug, Application, SystemInfo, DateTime) read the current
// runtime: the newest one alive. Runtimes may end in any order; Current() then falls back to the
// newest one still alive, and fails loudly (std::logic_error naming the caller's mistake) when
// there is none.
//
// Process-wide state (engine/base/StaticState.h) is reset when a runtime starts and when the last
// live runtime ends, so every runtime begins as a fresh process would.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/services/Application.h"
#include "engine/time/Clock.h"
#include "engine/services/DeviceProfile.h"
#include "engine/services/MasterVolume.h"
#include "engine/assets/DownloadCache.h"
#include "engine/base/Log.h"
#include "engine/services/PrefsStore.h"
#include "engine/base/Random.h"
#include "engine/services/WebClient.h"
#include "engine/scene/World.h"

namespace engine {

struct RuntimeOptions {
  std::filesystem::path dataDir;    // persistent data folder (preferences, log, cache)
  std::filesystem::path assetsDir;  // built-in files
  std::optional<DeviceProfile> device;  // default: the Android phone profile
  std::uint64_t seed = 1;
  bool logToStderr = true;
  std::shared_ptr<RealClock> realClock;  // default: the system clock
  AppInfo app;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The newest live runtime; throws std::logic_error when none exists.
  static Runtime& Current();
  static bool HasCurrent();

  void Step(double realStep) { world.Step(realStep); }
  RealClock& realClock() { return *realClock_; }
  const RuntimeOptions& options() const { return options_; }

  Log log;
  PrefsStore prefs;
  Random random;
  DeviceProfile device;
  MasterVolume volume;  // starts at the device profile's masterVolume
  AppInfo app;
  UrlOpener urls;
  WebClient web;
  DownloadCache cache;
  World world;  // last: components torn down while the services still exist

 private:
  RuntimeOptions options_;
  std::shared_ptr<RealClock> realClock_;
};

}  // namespace engine
