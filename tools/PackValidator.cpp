#include "tools/PackValidator.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "core/LevelManager.h"
#include "content/LevelSO.h"
#include "engine/assets/ContentBundle.h"
#include "engine/timeline/TimelineJson.h"
#include "engine/base/FileBytes.h"

namespace tools {

namespace {

constexpr const char* kEndReceiver = "TimelineEventHandler.EndIntroAnimation";

std::string Seconds(double s) {
  std::ostringstream o;
  o << s << " s";
  return o.str();
}

const engine::ObjectTemplate* FindPath(const engine::ObjectTemplate& root, const std::string& path) {
  const engine::ObjectTemplate* at = &root;
  std::stringstream parts(path);
  std::string name;
  while (at && std::getline(parts, name, '/')) {
    const engine::ObjectTemplate* next = nullptr;
    for (auto& c : at->children)
      if (c.name == name) {
        next = &c;
        break;
      }
    at = next;
  }
  return at;
}

bool HasComponent(const engine::ObjectTemplate& t, const std::string& type) {
  for (auto& c : t.components)
    if (c.type == type) return true;
  return false;
}

// An asset's name as a fault line shows it, control bytes escaped.
std::string Shown(const std::string& name) { return engine::Excerpt(name, engine::ContentBundle::kMaxNameLength); }

bool ReadBytes(const std::filesystem::path& file, std::string& bytes) {
  std::optional<std::string> read = engine::ReadFileBytes(file);
  if (!read) return false;
  bytes = std::move(*read);
  return true;
}

}  // namespace

std::string PackValidator::EndSignalFault(const engine::ObjectTemplate& t) {
  const engine::ComponentSpec* player = nullptr;
  for (auto& c : t.components)
    if (c.type == "TimelinePlayer") player = &c;
  if (!player || !player->fields.contains("timeline")) return "no timeline player on the template's root";
  engine::TimelineAsset timeline;
  try {
    timeline = engine::TimelineFromJson(player->fields.at("timeline"));
  } catch (const engine::FieldError& e) {
    return e.what();
  }
  // Exactly one: every end signal moves the stage flow on, so a second one would skip ahead.
  int ends = 0;
  for (auto& s : timeline.signals)
    if (s.receiver == kEndReceiver) ++ends;
  if (ends > 1) return std::to_string(ends) + " end signals; a timeline carries exactly one, at its end";
  for (auto& s : timeline.signals) {
    if (s.receiver != kEndReceiver) continue;
    const engine::ObjectTemplate* target = FindPath(t, s.target);
    if (!target || !HasComponent(*target, "TimelineEventHandler"))
      return "the end signal's target '" + s.target + "' has no TimelineEventHandler";
    if (std::abs(s.time - timeline.duration) > 1e-6)
      return "the end signal is at " + Seconds(s.time) + ", not at the timeline's end (" + Seconds(timeline.duration) + ")";
    return {};
  }
  return "no end signal (" + std::string(kEndReceiver) + " at the timeline's end)";
}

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
  std::set<std::string> listed;
  for (int number : pack.levels) {
    std::string name = "Level " + std::to_string(number);
    if (!listed.insert(name).second) continue;
    std::string kind = bundle->KindOf(name);
    if (kind.empty())
      faults.push_back({shown, name, "-", "the table lists level " + std::to_string(number) + " in this pack, which does not hold it"});
    else if (kind != "level")
      faults.push_back({shown, name, "kind", "is a '" + kind + "', not a level"});
    else if (auto level = bundle->LoadAsset<LevelSO>(name)) {
      CheckLevel(*level, shown, options, faults);
      if (levelsRead) levelsRead->emplace(number, level);  // the game plays the first pack's
    }
  }
  // The game asks a pack for "Level N" of the levels the table gives it; any other level is never played.
  for (auto& name : bundle->AssetNames())
    if (bundle->KindOf(name) == "level" && !listed.count(name))
      faults.push_back({shown, Shown(name), "-", "the table does not list this level in " + pack.id +
                                              " (the game asks for the levels the table gives a pack, as \"Level N\")"});
  CheckImages(*bundle, shown, faults);
}

// An image naming a sprite the pack lacks would show nothing where the writer meant a picture.
void PackValidator::CheckImages(const engine::ContentBundle& bundle, const std::string& file, std::vector<PackFault>& faults) {
  for (auto& name : bundle.AssetNames()) {
    auto t = bundle.FindTemplate(name);
    if (!t) continue;
    std::function<void(const engine::ObjectTemplate&, const std::string&)> visit = [&](const engine::ObjectTemplate& o,
                                                                                       const std::string& at) {
      for (std::size_t i = 0; i < o.components.size(); ++i) {
        const engine::ComponentSpec& c = o.components[i];
        if (c.type != "Image" || !c.fields.contains("sprite")) continue;
        const std::string& sprite = c.fields.at("sprite").get_ref<const std::string&>();
        if (!bundle.FindSprite(sprite))
          faults.push_back({file, Shown(name), at + "components[" + std::to_string(i) + "].fields.sprite",
                            "no sprite '" + engine::Excerpt(sprite) + "' in the pack"});
      }
      for (std::size_t i = 0; i < o.children.size(); ++i) visit(o.children[i], at + "children[" + std::to_string(i) + "].");
    };
    visit(*t, "");
  }
}

void PackValidator::CheckLevel(const LevelSO& level, const std::string& file, const Options& options, std::vector<PackFault>& faults) {
  if (static_cast<int>(level.stages.size()) > options.stageMarks)
    faults.push_back({file, level.name, "stages",
                      std::to_string(level.stages.size()) + " stages, more than the " + std::to_string(options.stageMarks) + " stage marks"});
  // The rating prompt opens as the first level's third stage begins; with fewer stages no player sees it.
  if (level.name == "Level 1" && level.stages.size() < 3)
    faults.push_back({file, level.name, "stages",
                      std::to_string(level.stages.size()) + " stage" + (level.stages.size() == 1 ? "" : "s") +
                          "; level 1 needs at least 3, because the rating prompt opens at its third stage"});
  for (std::size_t i = 0; i < level.stages.size(); ++i) {
    const Stage& s = level.stages[i];
    std::string where = "stages[" + std::to_string(i) + "].";
    struct Need {
      const char* field;
      const engine::TemplateRef& ref;
      bool required;
      bool endSignal;  // the stage flow waits for it
    } needs[] = {{"pdIntroIdle", s.pdIntroIdle, i == 0, false},
                 {"pdIntro", s.pdIntro, true, true},
                 {"pdSuccess", s.pdSuccess, true, true},
                 {"pdFail", s.pdFail, true, true},
                 {"pdRewardedAnswer", s.pdRewardedAnswer, s.hasRewardedAnswer, true}};
    for (auto& n : needs) {
      if (!n.required) continue;
      if (!n.ref) {
        faults.push_back({file, level.name, where + n.field, "missing"});
      } else if (n.endSignal) {
        std::string fault = EndSignalFault(*n.ref);
        if (!fault.empty()) faults.push_back({file, level.name, where + n.field, fault});
      }
    }
  }
}

}  // namespace tools
