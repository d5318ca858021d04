#include "ui/RewardCountUp.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// The share of the flight each coin spends in the air; the rest staggers their starts.
constexpr float kFlight = 0.55f;
// How high a coin's arc rises above the straight line, in the parent's units.
constexpr float kArc = 110;
}  // namespace

void RewardCountUp::CountUp(int from, int to) {
  auto self = RefTo(this);
  const auto look = [self, from, to](float t) {
    RewardCountUp* me = self.get();
    if (!me) return;
    const float eased = 1 - (1 - t) * (1 - t);
    if (me->counter)
      me->counter->text = std::to_string(t >= 1 ? to : from + static_cast<int>(std::lround(static_cast<float>(to - from) * eased)));
    const std::size_t n = me->coins.size();
    for (std::size_t i = 0; i < n; ++i) {
      engine::GameObject* coin = me->coins[i].get();
      if (!coin) continue;
      const float start = n > 1 ? (1 - kFlight) * static_cast<float>(i) / static_cast<float>(n - 1) : 0;
      const float u = (t - start) / kFlight;
      const bool flying = t < 1 && u >= 0 && u < 1;
      coin->SetActive(flying);
      if (!flying) continue;
      const engine::Vec2 line = me->coinsFrom + (me->coinsTo - me->coinsFrom) * u;
      coin->rect.anchoredPosition = {line.x, line.y + kArc * 4 * u * (1 - u)};
    }
  };
  const auto end = [self] {
    if (RewardCountUp* me = self.get())
      for (auto& coin : me->coins)
        if (coin) coin->SetActive(false);
  };
  Play(kSeconds, look, end);
}
