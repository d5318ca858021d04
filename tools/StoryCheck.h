#pragma once
// What a player lives through, checked where the pack reader cannot see it: a stage whose choice
// has no outcome of its own, a scene no answer can reach, a question that is not asked, a caption
// naming a place, a person or a thing its scene does not show, two people drawn within each other.
//
// Two halves, because a pack keeps the first and loses the second:
//   - Levels() reads the levels as the game does (LevelSO): which answer plays which scene.
//     * rightAnswer 0 without a special-case choice: answers 1 and 2 both play the success scene,
//       so the choice changes nothing, and without a third answer the fail scene is never played;
//     * rightAnswer 0 with a special-case choice and a third answer: the fail scene is answer 2's
//       branch, yet the third answer plays it as a fail;
//     * a scene with story variants that no special-case stage comes before (in its own level up
//       to that stage, or in any earlier level): both variants always stay as written;
//     * a question that does not end with a question mark.
//   - Scenes() reads a level's source, where the roles of its sprites are known (sprites.json's
//     `person` and `place` lists, the names a caption may call them by):
//     * a caption naming a place no background of its scene shows, or a person (Tobin: the hero)
//       its scene does not show, or shows only in one branch of its variants;
//     * a caption naming a thing (any other sprite: its name, the parts of a hyphenated name, an
//       alias; singular or plural) that no prop or background of its scene draws, or draws only in
//       one branch, unless the caption says it is not there ("no umbrella", "without his bag");
//     * two people (person sprites and the hero) standing within each other for half a second or
//       more: their boxes as drawn (a scaled sprite's grown about its feet, DrawnBox) overlapping
//       by more than half the narrower one's width and half the lower one's height, at the places
//       the scene's `at`, `from`/`to` and position curves give them while both are shown.
// Each finding is a PackFault naming the file, the level and the field ("stages[1].fail").
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "tools/PackFault.h"

struct LevelSO;

namespace tools {

// How big a prop is drawn. A sprite with a scale (sprites.json's `scale`, people's so they stand
// at the hero's size) is drawn that many times the size a level gives it (the prop's own `size`, or
// the sprite's listed one), grown about its feet: the box's bottom edge stays where the level's `at`
// puts the listed box's, and the box grows upward and to both sides, so levels placed at the listed
// sizes keep their people standing where they stood. `lift` is how far the drawn box's centre
// stands above the listed one's.
struct DrawnBox {
  float width = 0, height = 0, lift = 0;
  static DrawnBox Of(std::pair<float, float> size, float scale) {
    return {size.first * scale, size.second * scale, size.second * (scale - 1) / 2};
  }
};

// What a sprite draws, for the captions' sake: a person, a place or a thing, and the names a caption
// may give it ("Mira", "the officer"; "station", "station hall"; "crate", "coffee", "cup").
struct SpriteRole {
  bool person = false;
  bool place = false;
  std::vector<std::string> names;
  std::pair<float, float> size;  // the sprite's listed size, as a prop shows it unless it gives its own
  std::set<std::string> asWritten;  // names matched only as written, without plurals (its aliases)
  float scale = 1;                  // how many times that size it is drawn (DrawnBox)
};
using SpriteRoles = std::map<std::string, SpriteRole>;

class StoryCheck {
 public:
  static constexpr const char* kHeroName = "Tobin";
  static constexpr double kLongestCrossing = 0.5;  // seconds two people may pass within each other

  // `fileOf(level number)` names the file a fault is in (a source, or the pack the level came from).
  static std::vector<PackFault> Levels(const std::map<int, std::shared_ptr<const LevelSO>>& levels,
                                       const std::function<std::string(int)>& fileOf);
  // One level source (docs/level-sources.md), already compiled without fault; `heroWidth` and
  // `heroHeight` are the hero figure's rectangle.
  static std::vector<PackFault> Scenes(const nlohmann::json& source, const std::string& file, const SpriteRoles& roles,
                                       float heroWidth, float heroHeight);
  // True when the template or one of its objects has a story variant (SpecialCaseOnOff).
  static bool HasVariant(const engine::ObjectTemplate& t);
  // True when `text` names `name`: the words of `name` in a row, case aside, not inside a longer
  // word ("Mira" in "Mira's stall", not in "admiration", "clock" not in "o'clock").
  static bool Names(const std::string& text, const std::string& name);
  // True when `text` speaks of `name` as there: named as Names() finds it, singular or (with
  // `plurals`) plural ("crates", "benches"), at least once not right after a word saying it is
  // missing ("no umbrella", "without his bag", "not a coin"); an -s form right after he, she, it
  // or who is a verb ("he signs"), not things.
  static bool Mentions(const std::string& text, const std::string& name, bool plurals = true);
  // The names a sprite answers to besides its person or place names: its own name, each part of
  // a hyphenated name as a word ("coffee-cup": "coffee", "cup"), then `aliases`, less the
  // `notNames` (words a caption uses plainly, "day" of "street-day"); case aside, each once.
  static std::vector<std::string> WordsOf(const std::string& sprite, const std::vector<std::string>& aliases,
                                          const std::vector<std::string>& notNames);
};

}  // namespace tools
