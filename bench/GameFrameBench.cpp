// The game logic's cost of one frame while a level plays: the real app on a fresh data folder (no
// window), level 1 played by taps as the README's script plays it, every frame at the headless
// step timed on its own. The counters are over the frames from the first tap to the success panel's
// reward (timelines playing, the question sliding in, the HUD counting, the money rain falling):
// the median frame, the 90th percentile and the slowest (a frame that builds a stage's objects).
// Target: the median at most 0.5 % of a 60 Hz frame (83 us).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/render/Input.h"
#include "engine/time/Clock.h"

namespace {

namespace fs = std::filesystem;

struct Play {
  app::App& app;
  engine::ManualClock& clock;
  std::vector<double>* times;  // microseconds of each frame, while recording
  bool ok = true;

  void Frames(double seconds) {
    const double step = 1.0 / 30;
    for (double t = 0; t < seconds; t += step) {
      const auto t0 = std::chrono::steady_clock::now();
      app.Step(step);
      const auto t1 = std::chrono::steady_clock::now();
      clock.Advance(std::chrono::duration<double>(step));
      if (times) times->push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  void Tap(const char* name) { ok = ok && engine::Input::TapObject(app.world(), name).clicked; }
};

void BM_GameFrameLevel1(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "tobin-frame-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  std::vector<double> all;
  bool ok = true;
  for (auto _ : state) {
    fs::remove_all(dir / "app");
    auto clock = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
    app::AppOptions o;
    o.dataDir = dir / "app";
    o.assetsDir = app::DefaultAssetsDir();
    o.logToStderr = false;
    o.realClock = clock;
    app::App app(o);
    std::vector<double> times;
    Play p{app, *clock, nullptr};
    p.Frames(1);
    p.Tap("btnTapToStart");
    p.times = &times;
    p.Frames(5);
    p.Tap("btnAnswer1");
    p.Frames(6.5);
    p.Tap("btnAnswer2");
    p.Frames(3.5);
    p.Tap("buttonRateAndroids3");
    p.Tap("btnRateUs");
    p.Frames(3.5);
    p.Tap("btnAnswer1");
    p.Frames(4.5);
    p.Tap("btnNoThanks");
    p.Frames(2);
    app.Quit();
    ok = ok && p.ok;
    all.insert(all.end(), times.begin(), times.end());
  }
  fs::remove_all(dir);
  if (!ok || all.empty()) {
    state.SkipWithError("the level did not play through by its taps");
    return;
  }
  std::sort(all.begin(), all.end());
  state.counters["frames"] = static_cast<double>(all.size());
  state.counters["median_us"] = all[all.size() / 2];
  state.counters["p90_us"] = all[all.size() * 9 / 10];
  state.counters["max_us"] = all.back();
}
BENCHMARK(BM_GameFrameLevel1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
