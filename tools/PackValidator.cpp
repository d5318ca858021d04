/*
 * Compares a folder of built packs with the pack table and gathers what is wrong as a list of
 * faults instead of stopping at the first. Validate looks at the table by itself, then takes its
 * packs in table order, and both passes append to one vector, so a faulty table does not keep the
 * packs from being read. Rules about a pack's content come from PackCheck, whose faults are
 * converted to the tool's own type; the comparison of the pack's levels with the table is made
 * here.
 */
#include "tools/PackValidator.h"

#include <map>
#include <set>

#include "content/PackCheck.h"
#include "core/LevelManager.h"
#include "content/LevelSO.h"
#include "engine/assets/ContentBundle.h"
#include "engine/base/FileBytes.h"

namespace tools {

namespace {

// An asset's name as a fault line shows it, control bytes escaped.
std::string Shown(const std::string& name) { return engine::Excerpt(name, engine::ContentBundle::kMaxNameLength); }

// On failure `bytes` keeps what it held before.
bool ReadBytes(const std::filesystem::path& file, std::string& bytes) {
  std::optional<std::string> read = engine::ReadFileBytes(file);
  if (!read) return false;
  bytes = std::move(*read);
  return true;
}

void Add(std::vector<PackCheckFault>&& found, std::vector<PackFault>& faults) {
  for (auto& f : found) faults.push_back({std::move(f.file), std::move(f.asset), std::move(f.field), std::move(f.what)});
}

}  // namespace

std::vector<PackFault> PackValidator::Validate(const PackTable& table, const std::string& tableFile,
                                               const std::filesystem::path& packsDir, const Options& options,
                                               const std::filesystem::path& shownDir,
                                               std::map<int, std::shared_ptr<const LevelSO>>* levelsRead) {
  std::vector<PackFault> faults;
  CheckTable(table, tableFile, options, faults);
  const std::filesystem::path& shown = shownDir.empty() ? packsDir : shownDir;
  for (auto& pack : table.packs) CheckPack(pack, packsDir / pack.id, (shown / pack.id).string(), options, faults, levelsRead);
  return faults;
}

void PackValidator::CheckTable(const PackTable& table, const std::string& tableFile, const Options& options,
                               std::vector<PackFault>& faults) {
  // A set, so a level that is both fetched in advance and within 1..levels is reported once at
  // most, and the faults come in ascending order.
  std::set<int> needed(LevelManager::kLevelsFetchedInAdvance.begin(), LevelManager::kLevelsFetchedInAdvance.end());
  for (int level = 1; level <= options.levels; ++level) needed.insert(level);
  for (int level : needed)
    if (!table.PackOf(level)) faults.push_back({tableFile, "LevelPackInfos", "levels", "level " + std::to_string(level) + " is in no pack"});
  // The game takes a level from the first pack that lists it; a second listing is dead weight that
  // a writer would expect to matter.
  std::map<int, std::string> first;
  for (std::size_t p = 0; p < table.packs.size(); ++p) {
    const LevelPackInfo& pack = table.packs[p];
    for (std::size_t i = 0; i < pack.levels.size(); ++i) {
      // emplace keeps the earliest pack, so a third listing is also compared with the first. With
      // packs A [1, 2] and B [2, 3], level 2 of B is refused and reported at "[1].levels[0]", both
      // indexes counted from zero.
      auto [at, isNew] = first.emplace(pack.levels[i], pack.id);
      if (isNew) continue;
      std::string field = "[" + std::to_string(p) + "].levels[" + std::to_string(i) + "]";
      std::string level = "level " + std::to_string(pack.levels[i]);
      faults.push_back({tableFile, "LevelPackInfos", field,
                        at->second == pack.id ? level + " is listed twice in " + pack.id
                                              : level + " is in " + at->second + " and again in " + pack.id +
                                                    "; the game only ever looks in the first"});
    }
  }
}

// The two early returns come first because the later checks need a parsed bundle; a pack that
// fails there gives a single fault. `file` is only opened, while `shown` is what the faults name.
void PackValidator::CheckPack(const LevelPackInfo& pack, const std::filesystem::path& file, const std::string& shown,
                              const Options& options, std::vector<PackFault>& faults,
                              std::map<int, std::shared_ptr<const LevelSO>>* levelsRead) {
  std::string bytes;
  if (!ReadBytes(file, bytes)) {
    faults.push_back({shown, "-", "-", "cannot be read (pack '" + pack.id + "' of the table)"});
    return;
  }
  std::shared_ptr<engine::ContentBundle> bundle;
  try {
    bundle = engine::ContentBundle::Read(bytes, shown);
  } catch (const engine::BundleError& e) {
    faults.push_back(PackFault::Of(e));
    return;
  }
  PackCheck::Options check{options.stageMarks, true};
  std::vector<PackCheckFault> found;
  PackCheck::CheckListedLevels(*bundle, pack.levels, shown, check, found,
                               [&](int number, const std::shared_ptr<const LevelSO>& level) {
                                 // emplace never overwrites, so the table order of the packs
                                 // decides which copy of a level is kept.
                                 if (levelsRead) levelsRead->emplace(number, level);  // the game plays the first pack's
                               });
  Add(std::move(found), faults);
  // Names are matched exactly: for level 7 only "Level 7" counts, and a level asset named "Level
  // 07" is reported below.
  std::set<std::string> listed;
  for (int number : pack.levels) listed.insert("Level " + std::to_string(number));
  // The game asks a pack for "Level N" of the levels the table gives it; any other level is never played.
  for (auto& name : bundle->AssetNames())
    if (bundle->KindOf(name) == "level" && !listed.count(name))
      faults.push_back({shown, Shown(name), "-", "the table does not list this level in " + pack.id +
                                              " (the game asks for the levels the table gives a pack, as \"Level N\")"});
  // Add moves the strings out but leaves the elements, so the vector is emptied before its second
  // use.
  found.clear();
  PackCheck::CheckImages(*bundle, shown, found);
  Add(std::move(found), faults);
}

}  // namespace tools
