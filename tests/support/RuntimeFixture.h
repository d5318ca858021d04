#pragma once
// A headless runtime on a temporary data folder with a hand-moved real clock: build the objects a
// test needs, step frames at a fixed rate, tap by name.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Input.h"
#include "engine/runtime/Runtime.h"
#include "support/TempDir.h"

namespace testing_support {

class RuntimeFixture : public ::testing::Test {
 protected:
  TempDir dataDir;
  std::shared_ptr<engine::ManualClock> realClock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<engine::Runtime> runtime = MakeRuntime();

  // A test that needs its own built-in files folder resets `runtime` first, then makes a new one.
  std::unique_ptr<engine::Runtime> MakeRuntime(std::filesystem::path assets = std::filesystem::path(TOBIN_SOURCE_DIR) / "assets") {
    engine::RuntimeOptions o;
    o.dataDir = dataDir.path();
    o.assetsDir = std::move(assets);
    o.logToStderr = false;
    o.realClock = realClock;
    return std::make_unique<engine::Runtime>(std::move(o));
  }
  engine::World& world() { return runtime->world; }
  // Runs frames at the fixed step until `seconds` of unscaled time have passed.
  void Wait(double seconds, double step = 0.02) {
    double end = world().clock().unscaledTime() + seconds - 1e-9;
    while (world().clock().unscaledTime() < end) runtime->Step(step);
  }
  void Frames(int n, double step = 0.02) {
    for (int i = 0; i < n; ++i) runtime->Step(step);
  }
  engine::TapResult Tap(const std::string& name) { return engine::Input::TapObject(world(), name); }
};

}  // namespace testing_support
