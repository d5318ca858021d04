// Reading a shipped level pack (what a level load costs after the download), and one frame of a
// scene with many active components.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "engine/assets/ContentBundle.h"
#include "engine/base/FileBytes.h"
#include "engine/scene/World.h"

namespace {

// A built pack's bytes with the game's kinds registered, or nothing (the run skipped, saying why).
std::optional<std::string> PackToRead(benchmark::State& state, const char* id) {
  RegisterContentComponents();
  RegisterSkinContentComponents();
  RegisterLevelAssetKind();
  std::optional<std::string> bytes = engine::ReadFileBytes(std::filesystem::path(TOBIN_BINARY_DIR) / "packs" / id);
  if (!bytes || bytes->empty()) {
    state.SkipWithError("build the packs first (target tobin_packs)");
    return std::nullopt;
  }
  return bytes;
}

void BM_ReadLevelPack(benchmark::State& state) {
  const std::optional<std::string> pack = PackToRead(state, "pack-02");
  if (!pack) return;
  const std::string& bytes = *pack;
  for (auto _ : state) benchmark::DoNotOptimize(engine::ContentBundle::Read(bytes, "pack-02"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadLevelPack)->Unit(benchmark::kMillisecond);

// The first built-in pack, the one the start waits for, read on at most range(0) threads (1: the
// whole-document read every file had before).
void BM_ReadFirstPackOnThreads(benchmark::State& state) {
  const std::optional<std::string> pack = PackToRead(state, "pack-01");
  if (!pack) return;
  const std::string& bytes = *pack;
  const auto threads = static_cast<unsigned>(state.range(0));
  unsigned used = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine::detail::ReadOnThreads(bytes, "pack-01", threads, &used));
  state.counters["threads"] = used;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadFirstPackOnThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
// One read only: run alone in a fresh process (--benchmark_filter=Cold/4) it is the read of a start,
// with nothing yet allocated or cached.
BENCHMARK(BM_ReadFirstPackOnThreads)->Name("BM_ReadFirstPackCold")->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of a pack read: a DOM parse of the same pack's JSON document by simdjson (the parser kept
// from one run to the next, as simdjson means it to be used), nothing checked or built from it.
void BM_SimdjsonParseFirstPack(benchmark::State& state) {
  const std::optional<std::string> pack = PackToRead(state, "pack-01");
  if (!pack) return;
  // Format 4 on: the payload starts with the document's length, then the document.
  const std::string& bytes = *pack;
  const std::size_t header = engine::ContentBundle::kHeaderSize;
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[header + i]);
  const simdjson::padded_string document(bytes.data() + header + 4, length);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(document).get(root) != simdjson::SUCCESS) {
      state.SkipWithError("simdjson refuses the document");
      return;
    }
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}
BENCHMARK(BM_SimdjsonParseFirstPack)->Unit(benchmark::kMillisecond);

class Spinner : public engine::Component {
 protected:
  void Update() override { gameObject().transform.localEulerAngles.z += 1; }
};

void BM_WorldFrame(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < state.range(0); ++i) world.CreateObject("o")->AddComponent<Spinner>();
  world.Step(0.016);
  for (auto _ : state) world.Step(0.016);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorldFrame)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
