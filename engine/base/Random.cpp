#include "engine/base/Random.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace engine {

float Random::Range(float minInclusive, float maxInclusive) {
  if (minInclusive > maxInclusive) std::swap(minInclusive, maxInclusive);
  // 53 random bits over 2^53 - 1 steps reach both 0 and 1 exactly: a closed unit interval.
  constexpr double kSteps = static_cast<double>((std::uint64_t{1} << 53) - 1);
  double t = static_cast<double>(engine_() >> 11) / kSteps;
  double value = minInclusive + t * (static_cast<double>(maxInclusive) - minInclusive);
  // Rounding to float could step just past a bound; the bounds themselves are floats.
  return std::clamp(static_cast<float>(value), minInclusive, maxInclusive);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Draws at or above the last whole multiple of span are rejected so every value is equally likely.
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % span;
  std::uint64_t draw;
  do {
    draw = engine_();
  } while (draw >= limit);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

}  // namespace engine
