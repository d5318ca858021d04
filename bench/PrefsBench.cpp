// Preferences store on a real file: the cost of a durable set, and of a read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/services/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under TMPDIR (set TMPDIR to a disk-backed folder to see the device's sync cost).
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "tobin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_PrefsSetInt(benchmark::State& state) {
  BenchDir dir;
  engine::PrefsStore prefs(dir.path() / "prefs.db");
  int value = 0;
  for (auto _ : state) prefs.SetInt("money", ++value);
  state.counters["persistent"] = prefs.IsPersistent() ? 1 : 0;
}
BENCHMARK(BM_PrefsSetInt);

void BM_PrefsGetInt(benchmark::State& state) {
  BenchDir dir;
  engine::PrefsStore prefs(dir.path() / "prefs.db");
  for (int i = 0; i < 200; ++i) prefs.SetInt("key" + std::to_string(i), i);
  const std::string key = "key137";
  for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt(key));
}
BENCHMARK(BM_PrefsGetInt);

}  // namespace
