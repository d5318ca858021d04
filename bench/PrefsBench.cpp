// Preferences store on a real file: the cost of a durable set, and of a read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <sqlite3.h>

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

// The floor of a set: one autocommitted upsert through SQLite alone, on a file with the store's own
// settings (WAL, synchronous=FULL) and table, with a statement prepared once.
void BM_SqliteBareCommit(benchmark::State& state) {
  BenchDir dir;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  const std::string file = (dir.path() / "bare.db").string();
  bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                             "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);",
                         nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "INSERT INTO prefs(key, kind, value) VALUES('money', 0, ?1) "
                                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                               -1, &upsert, nullptr) == SQLITE_OK;
  int value = 0;
  for (auto _ : state) {
    if (!ok) break;
    sqlite3_bind_int(upsert, 1, ++value);
    ok = sqlite3_step(upsert) == SQLITE_DONE && sqlite3_reset(upsert) == SQLITE_OK;
  }
  if (!ok) state.SkipWithError(sqlite3_errmsg(db));
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteBareCommit);

void BM_PrefsGetInt(benchmark::State& state) {
  BenchDir dir;
  engine::PrefsStore prefs(dir.path() / "prefs.db");
  for (int i = 0; i < 200; ++i) prefs.SetInt("key" + std::to_string(i), i);
  const std::string key = "key137";
  for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt(key));
}
BENCHMARK(BM_PrefsGetInt);

}  // namespace
