// Decoding the first level's background (a phone-sized 1080x1920 picture of the shipped pack) at
// the size the window draws it at its usual scale, which is on the window's start-up path. Besides
// the time, "peakMiB" is how far one decode raises the process's resident memory above where it
// started: what a picture drawn smaller costs beyond its texture.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "window/PictureDecoder.h"
#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "engine/assets/ContentBundle.h"
#include "engine/base/FileBytes.h"

namespace {

engine::SpriteRef ShippedBackground() {
  RegisterContentComponents();
  RegisterSkinContentComponents();
  RegisterLevelAssetKind();
  const std::optional<std::string> pack = engine::ReadFileBytes(std::filesystem::path(TOBIN_BINARY_DIR) / "assets" / "pack-01");
  if (!pack) return nullptr;
  return engine::ContentBundle::Read(*pack, "pack-01")->FindSprite("street-day");
}

// Resident kilobytes: the high-water mark ("VmHWM") or the current size ("VmRSS").
long ResidentKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Writing 5 to clear_refs sets the high-water mark back to the current size (Linux 4.0 and later).
double PeakMiBOfOneDecode(const engine::Sprite& sprite, float width, float height) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = ResidentKiB("VmRSS");
  { app::window::DecodedPicture picture = app::window::DecodePicture(sprite, {}, width, height); }
  return static_cast<double>(ResidentKiB("VmHWM") - before) / 1024;
}

void BM_DecodeBackgroundAsDrawn(benchmark::State& state) {
  const engine::SpriteRef sprite = ShippedBackground();
  if (!sprite || !sprite->png) {
    state.SkipWithError("build the packs first (target tobin_packs): build/assets/pack-01 with its street-day picture");
    return;
  }
  // The window's usual scale, 0.4, of the phone's 1080x1920.
  const float width = static_cast<float>(state.range(0)), height = static_cast<float>(state.range(1));
  state.counters["peakMiB"] = PeakMiBOfOneDecode(*sprite, width, height);
  for (auto _ : state) {
    app::window::DecodedPicture picture = app::window::DecodePicture(*sprite, {}, width, height);
    if (!picture.surface) {
      state.SkipWithError(picture.error.c_str());
      return;
    }
    benchmark::DoNotOptimize(picture.surface->pixels);
  }
}
BENCHMARK(BM_DecodeBackgroundAsDrawn)->Args({432, 768})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace
