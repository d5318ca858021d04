#pragma once
// The level pack table of assets/game.json ("LevelPackInfos") as the content tool reads it, with the
// optional "stageMarks" and "totalNumberOfLevels". Other keys of the file belong to the game and are ignored here.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/PackFault.h"

namespace tools {

struct PackInfo {
  std::string id;
  bool isIncludedInBuilt = false;
  std::vector<int> levels;
};

class PackTable {
 public:
  std::vector<PackInfo> packs;
  std::optional<int> stageMarks;
  std::optional<int> totalNumberOfLevels;  // the game's number of levels, when the file gives it

  // Reads the table from `file`; on any fault appends it (naming `file`) and returns nothing.
  static std::optional<PackTable> Read(const std::filesystem::path& file, std::vector<PackFault>& faults);
  // A pack id is a file name on disk and a path segment on the server: [A-Za-z0-9._-]+, not starting with '.'.
  static bool IsValidPackId(const std::string& id);
  // The first pack listing the level, as the game picks it; null when none does.
  const PackInfo* PackOf(int level) const;
};

}  // namespace tools
