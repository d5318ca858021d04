#pragma once
// A skin won by passing a run of levels: the skin, and the level numbers (currentLevel + 1) that
// count towards it, in the order they are expected to be passed.
#include <cstdint>
#include <vector>

struct SkinLevelRewardStruct {
  std::int32_t skinIndex = 0;
  std::vector<std::int32_t> skinLevelIndexes;

  friend bool operator==(const SkinLevelRewardStruct&, const SkinLevelRewardStruct&) = default;
};
