#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One row of the pack table: a pack id (its file name in the app's files and on the server),
// whether it ships inside the app, and the level numbers it holds.
struct LevelPackInfo {
  std::string id;
  bool isIncludedInBuilt = false;
  std::vector<std::int32_t> levels;
};
