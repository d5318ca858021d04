#pragma once
// Static views of the current runtime, named as game code expects them: Time, PlayerPrefs, Debug,
// Application, AudioListener, SystemInfo, DateTime. All of them need a live Runtime (the app or a
// test fixture makes one) and throw std::logic_error without one. Components prefer runtime() of
// their own world; these serve code with no component at hand (static operations, the SDK facade).
#include <string>

#include "engine/runtime/Runtime.h"

namespace engine {

struct Time {
  static float deltaTime() { return static_cast<float>(Runtime::Current().world.clock().deltaTime()); }
  static float time() { return static_cast<float>(Runtime::Current().world.clock().time()); }
  static float unscaledTime() { return static_cast<float>(Runtime::Current().world.clock().unscaledTime()); }
  // Unscaled seconds since start, as a double for durations that must not lose precision.
  static double realtimeSinceStartup() { return Runtime::Current().world.clock().unscaledTime(); }
  static float timeScale() { return Runtime::Current().world.clock().timeScale(); }
  static void SetTimeScale(float s) { Runtime::Current().world.clock().SetTimeScale(s); }
  static std::int64_t frameCount() { return Runtime::Current().world.clock().frameCount(); }
};

struct PlayerPrefs {
  static int GetInt(const std::string& key, int def = 0) { return Runtime::Current().prefs.GetInt(key, def); }
  static float GetFloat(const std::string& key, float def = 0) { return Runtime::Current().prefs.GetFloat(key, def); }
  static std::string GetString(const std::string& key, const std::string& def = "") {
    return Runtime::Current().prefs.GetString(key, def);
  }
  static void SetInt(const std::string& key, int v) { Runtime::Current().prefs.SetInt(key, v); }
  static void SetFloat(const std::string& key, float v) { Runtime::Current().prefs.SetFloat(key, v); }
  static void SetString(const std::string& key, const std::string& v) { Runtime::Current().prefs.SetString(key, v); }
  static bool HasKey(const std::string& key) { return Runtime::Current().prefs.HasKey(key); }
  static void DeleteKey(const std::string& key) { Runtime::Current().prefs.DeleteKey(key); }
  static void DeleteAll() { Runtime::Current().prefs.DeleteAll(); }
  static void Save() { Runtime::Current().prefs.Save(); }
};

struct Debug {
  static void Log(const std::string& text) { Runtime::Current().log.Write(engine::Severity::Info, text); }
  static void LogWarning(const std::string& text) { Runtime::Current().log.Write(engine::Severity::Warning, text); }
  static void LogError(const std::string& text) { Runtime::Current().log.Write(engine::Severity::Error, text); }
};

struct Application {
  static const std::string& platform() { return Runtime::Current().device.platform; }
  static const std::filesystem::path& persistentDataPath() { return Runtime::Current().app.persistentDataPath; }
  static const std::filesystem::path& streamingAssetsPath() { return Runtime::Current().app.streamingAssetsPath; }
  static bool isDevelopmentBuild() { return Runtime::Current().app.isDevelopmentBuild; }
  static bool OpenURL(const std::string& url) { return Runtime::Current().urls.Open(url); }
};

// The real clock of the runtime (injected: tests and the driver move it by hand). Code that measures
// real time (energy refills, retention, reminders) reads it here, never the system clock itself.
struct DateTime {
  using TimePoint = RealClock::TimePoint;
  static TimePoint UtcNow() { return Runtime::Current().realClock().UtcNow(); }
  // Local wall-clock time: UTC now shifted by the time zone's offset at this instant.
  static TimePoint Now() {
    auto& clock = Runtime::Current().realClock();
    auto utc = clock.UtcNow();
    return utc + std::chrono::seconds(clock.UtcOffsetSeconds(utc));
  }
  static std::int64_t UtcOffsetSeconds() {
    auto& clock = Runtime::Current().realClock();
    return clock.UtcOffsetSeconds(clock.UtcNow());
  }
  // Whole seconds since 1970-01-01 00:00 UTC, fraction cut off.
  static std::int64_t UnixSeconds() { return Runtime::Current().realClock().UnixSeconds(); }
};

// The master volume of the app (engine/services/MasterVolume.h).
struct AudioListener {
  static float volume() { return Runtime::Current().volume.value(); }
  static void SetVolume(float v) { Runtime::Current().volume.Set(v); }
};

struct SystemInfo {
  static const DeviceProfile& device() { return Runtime::Current().device; }
};

}  // namespace engine
