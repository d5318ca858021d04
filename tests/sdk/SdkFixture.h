#pragma once
// The SDK as the app starts it, on a temporary data folder and its own built-in files folder: a
// runtime with a hand-moved real clock, the platform stand-ins (their journal recorded), a frame
// loop and Analytics::Init with the settings the test wrote. Start/Quit/Restart behave as a
// phone's start and end of the app; everything static begins afresh with each start.
//
// Web requests: Settle() waits (a bounded real-time wait) until no request is in flight without
// advancing the frames, so a loopback answer arrives "at once" in game time and frame-by-frame
// timings stay exact however slow the machine is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/runtime/Runtime.h"
#include "platform/Phone.h"
#include "sdk/analytics/Analytics.h"
#include "support/TempDir.h"

namespace testing_support {

class SdkFixture : public ::testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  TempDir dataDir, assetsDir;
  std::shared_ptr<engine::ManualClock> realClock = std::make_shared<engine::ManualClock>();
  // The shipped settings; a test changes what it needs before Start.
  Json settings = ShippedSettings();
  std::optional<engine::DeviceProfile> device;
  bool developmentBuild = false;
  std::vector<Json> journal;  // the stand-ins' lines (bridge, attribution, …)
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<platform::Phone> phone;
  std::unique_ptr<engine::FrameLoop> loop;
  std::unique_ptr<engine::LogCapture> log;

  static Json ShippedSettings() {
    std::ifstream in(std::filesystem::path(TOBIN_SOURCE_DIR) / "assets" / "TandemSettings.json");
    return Json::parse(in);
  }

  void TearDown() override { End(); }

  // Writes the settings, starts the runtime, the phone and the SDK.
  void Start() {
    std::ofstream(assetsDir.path() / "TandemSettings.json") << settings.dump(2);
    engine::RuntimeOptions o;
    o.dataDir = dataDir.path();
    o.assetsDir = assetsDir.path();
    o.logToStderr = false;
    o.realClock = realClock;
    o.device = device;
    o.app.isDevelopmentBuild = developmentBuild;
    runtime = std::make_unique<engine::Runtime>(std::move(o));
    log = std::make_unique<engine::LogCapture>(runtime->log);
    platform::PhoneOptions p;
    p.journal = [this](const platform::Journal::Line& line) { journal.push_back(line); };
    phone = std::make_unique<platform::Phone>(*runtime, std::move(p));
    loop = std::make_unique<engine::FrameLoop>(runtime->world);
    if (beforeInit) beforeInit();
    Tandem::Analytics::Init();
  }
  // Runs at every Start between the runtime's start (which resets the statics) and Init, as App
  // sets the --collector override.
  std::function<void()> beforeInit;

  // The app's end as a phone ends it: pause and quit notices, then everything goes.
  void Quit() {
    if (!loop) return;
    loop->Quit();
    End();
  }
  void Restart() {
    Quit();
    Start();
  }
  void End() {
    log.reset();
    loop.reset();
    phone.reset();
    runtime.reset();
  }

  void Step(double dt = 0.02) { loop->Step(dt); }
  void Frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) Step(dt);
  }
  // Frames until `seconds` of unscaled time have passed, each web request answered before the next frame.
  void WaitSettled(double seconds, double dt = 0.02) {
    const double end = runtime->world.clock().unscaledTime() + seconds - 1e-9;
    while (runtime->world.clock().unscaledTime() < end) {
      Step(dt);
      Settle();
    }
  }
  // Waits (real time, bounded) until no web request is in flight; false when one still is.
  bool Settle(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (runtime->web.Active() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      runtime->web.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  double Now() const { return runtime->world.clock().unscaledTime(); }

  // Journal lines of one kind.
  std::vector<Json> Lines(const std::string& kind) const {
    std::vector<Json> out;
    for (const auto& l : journal)
      if (l["k"] == kind) out.push_back(l);
    return out;
  }
  std::vector<Json> Bridge() const {
    std::vector<Json> out;
    for (const auto& l : Lines("bridge")) out.push_back(l["j"]);
    return out;
  }
  // Lines of the debug log that contain `text`.
  std::vector<std::string> LogLines(const std::string& text = "") const {
    std::vector<std::string> out;
    for (const auto& [severity, line] : log->Lines())
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }
};

}  // namespace testing_support
