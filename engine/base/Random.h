#pragma once
// Random: seedable uniform numbers for game logic. The same seed gives the same sequence on every
// build and standard library (the draws are computed here, not by std:: distributions), so a
// session recorded with --seed replays identically.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }

  // Uniform in [minInclusive, maxInclusive], both ends possible; the bounds are swapped if reversed.
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [minInclusive, maxExclusive); an empty range (max <= min) returns min.
  int Range(int minInclusive, int maxExclusive);

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
