#pragma once
// Sums of the game's 32-bit counters (money, energy, seconds left) are made in 64 bits and held at
// the ends of the 32-bit range, never wrapped: a huge reward caps the balance instead of making it
// negative.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace engine {

inline std::int32_t Saturated(std::int64_t value) {
  using Limits = std::numeric_limits<std::int32_t>;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

}  // namespace engine
