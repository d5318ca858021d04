#pragma once
// Checks built level packs against the pack table and the content rules the game relies on
// without checking them itself: every level reachable through some pack (and the levels fetched in
// advance), no level in two packs, every listed level really in its pack and no level in a pack
// that the table does not list there, each stage's timelines present, the ones the stage flow
// waits on ending with the end signal, every image's sprite in the pack, and no level longer than
// the stage marks, nor a first level of fewer than 3 stages (the rating prompt opens at its third).
// The checks of one pack are the game's own (content/PackCheck), which its downloads pass too.
// Packs are read back with ContentBundle::Read exactly as the game reads them, so call
// RegisterContentComponents(), RegisterSkinContentComponents() and RegisterLevelAssetKind() first.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/PackTable.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/Template.h"
#include "tools/PackFault.h"

struct LevelSO;

namespace tools {

class PackValidator {
 public:
  struct Options {
    int levels = 50;      // levels 1..levels must be in some pack
    int stageMarks = 5;   // most stages a level may have
  };

  // `tableFile` is how faults name the table; pack files are read from packsDir/<pack id> and named
  // in faults as shownDir/<pack id> (shownDir defaults to packsDir: a build checks its packs in a
  // staging folder but reports the paths it will write).
  // `levelsRead`, when given, receives every level read, by number (from the first pack listing it).
  static std::vector<PackFault> Validate(const PackTable& table, const std::string& tableFile,
                                         const std::filesystem::path& packsDir, const Options& options,
                                         const std::filesystem::path& shownDir = {},
                                         std::map<int, std::shared_ptr<const LevelSO>>* levelsRead = nullptr);

 private:
  static void CheckTable(const PackTable& table, const std::string& tableFile, const Options& options,
                         std::vector<PackFault>& faults);
  static void CheckPack(const LevelPackInfo& pack, const std::filesystem::path& file, const std::string& shown,
                        const Options& options, std::vector<PackFault>& faults,
                        std::map<int, std::shared_ptr<const LevelSO>>* levelsRead);
};

}  // namespace tools
