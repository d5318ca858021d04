#pragma once
// Checks built level packs against the pack table and the content rules the game relies on
// without checking them itself: every level reachable through some pack (and the levels fetched in
// advance), every listed level really in its pack, each stage's timelines present, the ones the
// stage flow waits on ending with the end signal, and no level longer than the stage marks.
// Packs are read back with ContentBundle::Read exactly as the game reads them, so call
// RegisterContentComponents() and RegisterLevelAssetKind() first.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "tools/PackFault.h"
#include "content/PackTable.h"

struct LevelSO;

namespace tools {

class PackValidator {
 public:
  struct Options {
    int levels = 50;      // levels 1..levels must be in some pack
    int stageMarks = 5;   // most stages a level may have
  };

  // `tableFile` is how faults name the table; pack files are packsDir/<pack id>.
  static std::vector<PackFault> Validate(const PackTable& table, const std::string& tableFile,
                                         const std::filesystem::path& packsDir, const Options& options);
  // Empty when the template's timeline ends with the end signal on an object that has a
  // TimelineEventHandler; otherwise what is wrong.
  static std::string EndSignalFault(const engine::ObjectTemplate& t);

 private:
  static void CheckTable(const PackTable& table, const std::string& tableFile, const Options& options,
                         std::vector<PackFault>& faults);
  static void CheckPack(const PackInfo& pack, const std::filesystem::path& file, const Options& options,
                        std::vector<PackFault>& faults);
  static void CheckLevel(const LevelSO& level, const std::string& file, const Options& options, std::vector<PackFault>& faults);
};

}  // namespace tools
