// The collector's event queue on a real file: the bytes one level's worth of queue changes writes,
// with the queue empty, half full and full (10,000 events waiting while the collector fails).
//
// A level here is what a played level does to the queue: 12 events queued (the stage starts and
// ends, two adverts), two sends that fail and return their batch of 500, and a pause that syncs
// the file; then twelve old events are delivered, so the queue keeps its length. "bytes_per_level"
// is what the process handed to write() meanwhile (/proc/self/io's wchar, so every write the queue
// makes counts, rewrites included); it should not grow with the queue's length. The journal is
// rewritten whole now and then (when it outgrows twice the queue), so the figure is an average
// over many levels: run with --benchmark_min_time=2 or more. Measured here: about 2.9 kB a level
// with the queue empty, 5.5 kB with 5,000 waiting and 5.7 kB with 9,990 (a rewrite costs up to the
// events' own bytes again, so the figure stays below twice that of an empty queue). Before the
// journal the file was rewritten whole at every one of these changes: a level with 9,990 events
// waiting wrote about 48 MB.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "sdk/queue/EventQueue.h"
#include "tests/support/TempDir.h"

namespace {

// Bytes this process has passed to write() and friends so far.
long long WrittenBytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

// The size and shape of a real queued event (a level_start of the collector's envelope).
std::string Event(long long n) {
  return R"({"eventName":"level_start","eventTimestamp":"2027-01-03 19:10:04.123","sessionID":")"
         R"(5f0c2d8e9a7b4c3d8e1f0a2b3c4d5e6f","userID":"3f2b8c1e9d7a4b60a1c5e0f4d2b7a981","eventUUID":")" +
         std::to_string(1000000000000 + n) + R"(9a7b4c3d8e1f0a2","eventParams":{"level_id":3001}})";
}

void BM_QueueBytesPerLevel(benchmark::State& state) {
  testing_support::TempDir dir;
  Tandem::EventQueue queue;
  queue.Load(dir.path() / Tandem::EventQueue::kFileName);
  long long n = 0;
  for (long long i = 0; i < state.range(0); ++i) queue.Enqueue(Event(n++));
  const long long before = WrittenBytes();
  for (auto _ : state) {
    for (int e = 0; e < 6; ++e) queue.Enqueue(Event(n++));
    for (int send = 0; send < 2; ++send) {
      queue.TakeBatch(Tandem::EventQueue::kMaxBatchEvents);
      queue.ReturnToBack();
    }
    for (int e = 0; e < 6; ++e) queue.Enqueue(Event(n++));
    queue.Sync();
    // Twelve old events delivered, so the queue keeps the length it was measured at.
    queue.TakeBatch(12);
    queue.Delivered();
  }
  const long long written = WrittenBytes() - before;
  state.counters["bytes_per_level"] = benchmark::Counter(static_cast<double>(written) / static_cast<double>(state.iterations()));
  state.counters["queued"] = static_cast<double>(queue.Size());
}
BENCHMARK(BM_QueueBytesPerLevel)->Arg(0)->Arg(5000)->Arg(9990)->Unit(benchmark::kMicrosecond);

}  // namespace
