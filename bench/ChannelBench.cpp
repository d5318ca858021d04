// Event channels with tracing off: the cost of a raise for 0, 1 and 8 listeners. A raise with
// nobody listening should be close to free, since the game raises many channels nobody hears.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/Channel.h"

namespace {

class Counter {
 public:
  void OnValue(int value) { sum_ += value; }
  long sum() const { return sum_; }

 private:
  long sum_ = 0;
};

void BM_ChannelRaise(benchmark::State& state) {
  engine::SetChannelTrace({});
  engine::Channel<int> channel("Bench.OnValue");
  std::vector<Counter> listeners(static_cast<std::size_t>(state.range(0)));
  for (Counter& listener : listeners) channel.Join<&Counter::OnValue>(&listener);
  int value = 0;
  for (auto _ : state) {
    channel.Raise(++value);
    benchmark::ClobberMemory();
  }
  long total = 0;
  for (const Counter& listener : listeners) total += listener.sum();
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelRaise)->Arg(0)->Arg(1)->Arg(8);

}  // namespace
