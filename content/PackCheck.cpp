/*
 * Gathers a pack's content faults into one list, so a single run can report many of them. Check
 * first walks the table's levels: each one found as a level is loaded and handed to CheckLevel,
 * which asks EndSignalFault about the timelines its stages wait on. It then walks the pack's
 * templates for pictures. The steps share only the fault vector, to which they append in the order
 * found; an empty vector means no fault was found.
 */
#include "content/PackCheck.h"

#include <cmath>
#include <set>
#include <sstream>

#include "content/LevelSO.h"
#include "engine/base/FieldReader.h"
#include "engine/timeline/TimelineJson.h"

namespace {

// Must match, letter for letter, the name under which RegisterContentComponents registers the
// signal; otherwise every timeline here would be reported as having no end signal.
constexpr const char* kEndReceiver = "TimelineEventHandler.EndIntroAnimation";

std::string Seconds(double s) {
  std::ostringstream o;
  o << s << " s";
  return o.str();
}

// Descends one child per '/'-separated part, taking the first child of that name: "a/b" goes from
// the root to its child a, then to that child's b. An empty path has no parts and gives the root
// itself; a part without a match gives null. The result points into `root` and lives no longer
// than it.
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

// Looks at this object's own components only, not at those of its children.
bool HasComponent(const engine::ObjectTemplate& t, const std::string& type) {
  for (auto& c : t.components)
    if (c.type == type) return true;
  return false;
}

// An asset's name as a fault line shows it, control bytes escaped.
std::string Shown(const std::string& name) { return engine::Excerpt(name, engine::ContentBundle::kMaxNameLength); }

}  // namespace

// Tests run from the player to the timeline to the signal, and the first that fails gives the
// text, so a template yields one fault at a time.
std::string PackCheck::EndSignalFault(const engine::ObjectTemplate& t) {
  const engine::ComponentSpec* player = nullptr;
  for (auto& c : t.components)
    if (c.type == "TimelinePlayer") player = &c;
  if (!player || !player->fields.contains("timeline")) return "no timeline player on the template's root";
  engine::TimelineAsset timeline;
  // A timeline the reader refuses becomes fault text here, so the caller can go on to the other
  // stages instead of being ended by the exception.
  try {
    timeline = engine::TimelineFromJson(*player->fields.view().Find("timeline"));
  } catch (const engine::FieldError& e) {
    return e.what();
  }
  // Exactly one: every end signal moves the stage flow on, so a second one would skip ahead.
  int ends = 0;
  for (auto& s : timeline.signals)
    if (s.receiver == kEndReceiver) ++ends;
  if (ends > 1) return std::to_string(ends) + " end signals; a timeline carries exactly one, at its end";
  // At most one end signal is left by now, so the first match settles the result, and leaving the
  // loop means there was none.
  for (auto& s : timeline.signals) {
    if (s.receiver != kEndReceiver) continue;
    const engine::ObjectTemplate* target = FindPath(t, s.target);
    if (!target || !HasComponent(*target, "TimelineEventHandler"))
      return "the end signal's target '" + s.target + "' has no TimelineEventHandler";
    // Times are floating point, so they are compared with a small tolerance: with a duration of
    // 2.5, a signal at 2.5000005 passes and one at 2.49 is a fault.
    if (std::abs(s.time - timeline.duration) > 1e-6)
      return "the end signal is at " + Seconds(s.time) + ", not at the timeline's end (" + Seconds(timeline.duration) + ")";
    return {};
  }
  return "no end signal (" + std::string(kEndReceiver) + " at the timeline's end)";
}

std::vector<PackCheckFault> PackCheck::Check(const engine::ContentBundle& bundle, const std::vector<int>& levels,
                                             const std::string& file, const Options& options,
                                             const std::function<void(int, const std::shared_ptr<const LevelSO>&)>& levelRead) {
  std::vector<PackCheckFault> faults;
  CheckListedLevels(bundle, levels, file, options, faults, levelRead);
  CheckImages(bundle, file, faults);
  return faults;
}

void PackCheck::CheckListedLevels(const engine::ContentBundle& bundle, const std::vector<int>& levels, const std::string& file,
                                  const Options& options, std::vector<PackCheckFault>& faults,
                                  const std::function<void(int, const std::shared_ptr<const LevelSO>&)>& levelRead) {
  std::set<std::string> listed;
  for (int number : levels) {
    std::string name = "Level " + std::to_string(number);
    // A number listed twice is checked and passed to levelRead once, so its faults aren't doubled.
    if (!listed.insert(name).second) continue;
    // The kind is asked before loading, so that an absent asset and one of another kind each get
    // their own message and only a level is loaded as a LevelSO.
    std::string kind = bundle.KindOf(name);
    if (kind.empty())
      faults.push_back({file, name, "-", "the table lists level " + std::to_string(number) + " in this pack, which does not hold it"});
    else if (kind != "level")
      faults.push_back({file, name, "kind", "is a '" + kind + "', not a level"});
    else if (auto level = bundle.LoadAsset<LevelSO>(name)) {
      CheckLevel(*level, file, options, faults);
      // Called even when CheckLevel has just added faults, so a receiver must not take the call as
      // a sign that the level passed.
      if (levelRead) levelRead(number, level);
    }
  }
}

// An image naming a sprite the pack lacks would show nothing where the writer meant a picture.
void PackCheck::CheckImages(const engine::ContentBundle& bundle, const std::string& file, std::vector<PackCheckFault>& faults) {
  for (auto& name : bundle.AssetNames()) {
    auto t = bundle.FindTemplate(name);
    // AssetNames also gives names that are no template, such as levels; those are skipped.
    if (!t) continue;
    // A std::function held by name, because the lambda calls itself for the children. `at` is the
    // path so far, ending in a dot: the second component of the root's first child is reported as
    // "children[0].components[1].fields.sprite".
    std::function<void(const engine::ObjectTemplate&, const std::string&)> visit = [&](const engine::ObjectTemplate& o,
                                                                                       const std::string& at) {
      for (std::size_t i = 0; i < o.components.size(); ++i) {
        const engine::ComponentSpec& c = o.components[i];
        // An Image without a sprite field is accepted; only a sprite that is named has to exist.
        if (c.type != "Image" || !c.fields.contains("sprite")) continue;
        const engine::JsonView named = *c.fields.view().Find("sprite");
        const std::string sprite = named.is_string() ? std::string(named.String()) : std::string();
        if (!bundle.FindSprite(sprite))
          faults.push_back({file, Shown(name), at + "components[" + std::to_string(i) + "].fields.sprite",
                            "no sprite '" + engine::Excerpt(sprite) + "' in the pack"});
      }
      for (std::size_t i = 0; i < o.children.size(); ++i) visit(o.children[i], at + "children[" + std::to_string(i) + "].");
    };
    visit(*t, "");
  }
}

void PackCheck::CheckLevel(const LevelSO& level, const std::string& file, const Options& options, std::vector<PackCheckFault>& faults) {
  // The limit itself is allowed: with 5 marks, 5 stages pass and 6 are a fault.
  if (static_cast<int>(level.stages.size()) > options.stageMarks)
    faults.push_back({file, level.name, "stages",
                      std::to_string(level.stages.size()) + " stages, more than the " + std::to_string(options.stageMarks) + " stage marks"});
  if (options.ratingPromptStages && level.name == "Level 1" && level.stages.size() < 3)
    faults.push_back({file, level.name, "stages",
                      std::to_string(level.stages.size()) + " stage" + (level.stages.size() == 1 ? "" : "s") +
                          "; level 1 needs at least 3, because the rating prompt opens at its third stage"});
  for (std::size_t i = 0; i < level.stages.size(); ++i) {
    const Stage& s = level.stages[i];
    std::string where = "stages[" + std::to_string(i) + "].";
    // One row per timeline, referring to the stage's own fields. The idle timeline is required
    // only of the first stage and needs no end signal; the rewarded one is required only when the
    // stage has a rewarded answer. A row that isn't required is skipped whole, even if its
    // template is set.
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
        // The reference is known to be set here, which EndSignalFault needs, as it takes the
        // template itself.
        std::string fault = EndSignalFault(*n.ref);
        if (!fault.empty()) faults.push_back({file, level.name, where + n.field, fault});
      }
    }
  }
}
