#pragma once
// The level pack table ("LevelPackInfos" of assets/game.json): which pack holds which levels and
// which packs ship inside the app. The game's configuration and the content tool read it with
// the same code, so a table one of them accepts the other accepts too.
//
// The list is non-empty; each entry has exactly "id" (a pack id, see IsValidPackId; no two alike),
// "isIncludedInBuilt" (true or false) and "levels" (whole numbers from 1 to kMaxLevel). Faults are
// FieldErrors naming the file and the field ("LevelPackInfos[1].levels[3]").
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/LevelPackInfo.h"
#include "engine/base/FieldReader.h"

struct PackTable {
  static constexpr int kMaxLevel = 1000000;

  std::vector<LevelPackInfo> packs;
  std::optional<int> stageMarks;           // the game's "stageMarks", when the file gives it
  std::optional<int> totalNumberOfLevels;  // the game's number of levels, when the file gives it

  // Reads "LevelPackInfos" from the configuration `config` is reading.
  static std::vector<LevelPackInfo> ReadPacks(engine::FieldReader& config);
  // Reads the table from the game's configuration file: the pack list and, if present, "stageMarks"
  // (1 to 1000) and "totalNumberOfLevels" (1 to kMaxLevel). The file's other keys belong to the
  // game and are left to it. Throws FieldError.
  // The game's configuration file is read only as a regular file of at most this size.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
  static PackTable Read(const std::filesystem::path& file);
  // A pack id is a file name on disk and a path segment on the server: [A-Za-z0-9._-]+, not starting with '.'.
  static bool IsValidPackId(const std::string& id);
  // The first pack listing the level, as the game picks it; null when none does.
  const LevelPackInfo* PackOf(int level) const;
};
