#include "tools/StoryCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>

#include "content/LevelSO.h"

namespace tools {

namespace {

using nlohmann::json;

const char* const kSceneKeys[] = {"idle", "intro", "success", "fail"};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool WordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

// A question ends with its mark, whatever quotes or spaces close it.
bool Asks(const std::string& question) {
  std::size_t end = question.find_last_not_of(" \t\n'\"");
  return end != std::string::npos && question[end] == '?';
}

// A value changing over a scene: a constant, or piecewise linear between keys, held before the
// first key and after the last (as the timeline player holds it).
struct Track {
  std::vector<std::pair<double, double>> keys;
  double At(double t) const {
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (t <= keys[i].first) {
        auto [t0, v0] = keys[i - 1];
        auto [t1, v1] = keys[i];
        return t1 <= t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
      }
    return keys.back().second;
  }
};

// One person of a scene, where and when it is drawn.
struct Figure {
  std::string object;  // the scene's object name (the hero: "Hero")
  std::string shownAs;  // how a fault calls it: the sprite, or "Tobin"
  Track x, y, alpha;
  float width = 0, height = 0;
  std::vector<std::pair<double, double>> clips;  // empty: shown the whole scene
  bool ShownAt(double t) const {
    if (alpha.At(t) < 0.05) return false;
    if (clips.empty()) return true;
    return std::any_of(clips.begin(), clips.end(), [t](auto& c) { return t >= c.first && t < c.second; });
  }
};

// The writer's curves and activations of a scene, by target and property.
struct SceneTracks {
  std::map<std::pair<std::string, std::string>, Track> curves;
  std::map<std::string, std::vector<std::pair<double, double>>> clips;

  explicit SceneTracks(const json& scene) {
    const json tracks = scene.value("tracks", json::object());
    for (auto& c : tracks.value("curves", json::array())) {
      Track t;
      for (auto& k : c.at("keys")) t.keys.push_back({k.at(0).get<double>(), k.at(1).get<double>()});
      if (!t.keys.empty()) curves[{c.at("target").get<std::string>(), c.at("property").get<std::string>()}] = t;
    }
    for (auto& a : tracks.value("activations", json::array()))
      for (auto& clip : a.at("clips")) clips[a.at("target").get<std::string>()].push_back({clip.at(0).get<double>(), clip.at(1).get<double>()});
  }
  // The writer's curve of `property` on `target`, else the constant `base`.
  Track Of(const std::string& target, const std::string& property, Track base) const {
    auto it = curves.find({target, property});
    return it == curves.end() ? base : it->second;
  }
};

Track Constant(double v) { return {{{0.0, v}}}; }

std::string Shown(double v) {
  std::string s = std::to_string(std::lround(v * 10) / 10.0);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The people of a scene: the hero (unless left out) and every prop whose sprite is a person.
std::vector<Figure> People(const json& scene, const SpriteRoles& roles, const SceneTracks& tracks, float heroW, float heroH) {
  std::vector<Figure> people;
  const double duration = scene.at("duration").get<double>();
  if (!(scene.contains("hero") && scene.at("hero").is_boolean())) {
    json hero = scene.value("hero", json::object());
    json from = hero.value("from", json::array({0, -50}));
    json to = hero.value("to", from);
    Figure f{"Hero", StoryCheck::kHeroName, {}, {}, {}, heroW, heroH, {}};
    f.x = tracks.Of("Hero", "anchoredPosition.x", {{{0.0, from[0].get<double>()}, {duration, to[0].get<double>()}}});
    f.y = tracks.Of("Hero", "anchoredPosition.y", {{{0.0, from[1].get<double>()}, {duration, to[1].get<double>()}}});
    f.alpha = tracks.Of("Hero", "color.a", Constant(1));
    if (auto it = tracks.clips.find("Hero"); it != tracks.clips.end()) f.clips = it->second;
    people.push_back(f);
  }
  for (auto& prop : scene.value("props", json::array())) {
    const std::string sprite = prop.at("sprite");
    auto role = roles.find(sprite);
    if (role == roles.end() || !role->second.person) continue;
    const std::string name = prop.at("name");
    json at = prop.value("at", json::array({0, 0}));
    Figure f{name, sprite, {}, {}, {}, 0, 0, {}};
    const std::pair<float, float> listed =
        prop.contains("size") ? std::pair<float, float>{prop["size"][0].get<float>(), prop["size"][1].get<float>()} : role->second.size;
    const DrawnBox box = DrawnBox::Of(listed, role->second.scale);
    f.width = box.width;
    f.height = box.height;
    f.x = tracks.Of(name, "anchoredPosition.x", Constant(at[0].get<double>()));
    f.y = tracks.Of(name, "anchoredPosition.y", Constant(at[1].get<double>()));
    for (auto& key : f.y.keys) key.second += box.lift;  // where the compiler draws it: grown from its feet
    f.alpha = tracks.Of(name, "color.a", Constant(1));
    if (prop.contains("from") || prop.contains("until"))
      f.clips.push_back({prop.value("from", 0.0), prop.value("until", duration)});
    if (auto it = tracks.clips.find(name); it != tracks.clips.end()) {
      if (f.clips.empty()) {
        f.clips = it->second;
      } else {  // both must show it: the writer's clips within the prop's own window
        std::vector<std::pair<double, double>> both;
        for (auto& c : it->second) {
          double a = std::max(c.first, f.clips[0].first), b = std::min(c.second, f.clips[0].second);
          if (a < b) both.push_back({a, b});
        }
        f.clips = both.empty() ? std::vector<std::pair<double, double>>{{0, 0}} : both;
      }
    }
    people.push_back(f);
  }
  return people;
}

bool Within(const Figure& a, const Figure& b, double t) {
  double dx = std::abs(a.x.At(t) - b.x.At(t)), dy = std::abs(a.y.At(t) - b.y.At(t));
  double overlapX = (a.width + b.width) / 2 - dx, overlapY = (a.height + b.height) / 2 - dy;
  return overlapX > std::min(a.width, b.width) / 2 && overlapY > std::min(a.height, b.height) / 2;
}

}  // namespace

bool StoryCheck::HasVariant(const engine::ObjectTemplate& t) {
  for (auto& c : t.components)
    if (c.type == "SpecialCaseOnOff") return true;
  for (auto& child : t.children)
    if (HasVariant(child)) return true;
  return false;
}

namespace {

// Where `needle` (lower case) stands as whole words in `hay` (lower case). A word begins after a
// byte that is not part of a word, or after an apostrophe that follows none ("'Lost dog", not
// "o'clock").
std::vector<std::size_t> WholeWordsAt(const std::string& hay, const std::string& needle) {
  std::vector<std::size_t> found;
  if (needle.empty()) return found;
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
    bool before = at == 0 || (!WordByte(hay[at - 1]) && !(hay[at - 1] == '\'' && at >= 2 && WordByte(hay[at - 2])));
    std::size_t end = at + needle.size();
    bool after = end == hay.size() || !WordByte(hay[end]);
    if (before && after) found.push_back(at);
  }
  return found;
}

// The words that say a thing is missing when they come right before it ("no", "without", "isn't"),
// and the little words that may stand between ("without his bag", "not a single coin").
bool Negates(const std::string& word) {
  static const std::set<std::string> kWords = {"no", "not", "without", "never", "nor"};
  return kWords.count(word) || (word.size() > 3 && word.compare(word.size() - 3, 3, "n't") == 0);
}
bool Between(const std::string& word) {
  static const std::set<std::string> kWords = {"a", "an", "the", "his", "her", "its", "their", "my", "your", "our", "any", "single", "more"};
  return kWords.count(word) > 0;
}

// The word that ends where `at` begins, spaces aside, with its apostrophes ("isn't") but not an
// opening quote; empty at the start of a clause (a stop, a comma). `begin` is where it starts.
std::string WordBefore(const std::string& hay, std::size_t at, std::size_t* begin = nullptr) {
  std::size_t end = at;
  while (end > 0 && hay[end - 1] == ' ') --end;
  std::size_t first = end;
  while (first > 0 && (WordByte(hay[first - 1]) || hay[first - 1] == '\'')) --first;
  if (begin) *begin = first;
  while (first < end && hay[first] == '\'') ++first;
  return hay.substr(first, end - first);
}

// True when the words before `at` in its own clause say that what stands there is missing.
bool Negated(const std::string& hay, std::size_t at) {
  for (std::size_t begin = at;;) {
    const std::string word = WordBefore(hay, begin, &begin);
    if (word.empty()) return false;
    if (Negates(word)) return true;
    if (!Between(word)) return false;
  }
}

// The plurals a caption may use: "crates", and "-es" after a hissing end ("benches", "boxes").
std::vector<std::string> Forms(const std::string& name) {
  std::vector<std::string> forms = {name, name + "s"};
  auto endsWith = [&](const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
  };
  if (endsWith("s") || endsWith("x") || endsWith("z") || endsWith("ch") || endsWith("sh")) forms.push_back(name + "es");
  return forms;
}

}  // namespace

bool StoryCheck::Names(const std::string& text, const std::string& name) { return !WholeWordsAt(Lower(text), Lower(name)).empty(); }

bool StoryCheck::Mentions(const std::string& text, const std::string& name, bool plurals) {
  static const std::set<std::string> kSubjects = {"he", "she", "it", "who"};
  const std::string hay = Lower(text), singular = Lower(name);
  for (auto& form : plurals ? Forms(singular) : std::vector<std::string>{singular})
    for (std::size_t at : WholeWordsAt(hay, form)) {
      // "He signs the papers": after he or she an -s form is a verb, not things.
      if (form != singular && kSubjects.count(WordBefore(hay, at))) continue;
      if (!Negated(hay, at)) return true;
    }
  return false;
}

std::vector<std::string> StoryCheck::WordsOf(const std::string& sprite, const std::vector<std::string>& aliases,
                                             const std::vector<std::string>& notNames) {
  std::vector<std::string> candidates = {sprite};
  if (sprite.find('-') != std::string::npos)
    for (std::size_t begin = 0; begin <= sprite.size();) {
      std::size_t end = std::min(sprite.find('-', begin), sprite.size());
      candidates.push_back(sprite.substr(begin, end - begin));
      begin = end + 1;
    }
  candidates.insert(candidates.end(), aliases.begin(), aliases.end());
  std::set<std::string> left;
  for (auto& n : notNames) left.insert(Lower(n));
  std::vector<std::string> words;
  std::set<std::string> seen;
  for (auto& c : candidates)
    if (!c.empty() && !left.count(Lower(c)) && seen.insert(Lower(c)).second) words.push_back(c);
  return words;
}

std::vector<PackFault> StoryCheck::Levels(const std::map<int, std::shared_ptr<const LevelSO>>& levels,
                                          const std::function<std::string(int)>& fileOf) {
  std::vector<PackFault> faults;
  bool choiceBefore = false;  // a special-case stage in an earlier level
  for (auto& [number, level] : levels) {
    if (!level) continue;
    const std::string file = fileOf(number), asset = level->name;
    for (std::size_t i = 0; i < level->stages.size(); ++i) {
      const Stage& s = level->stages[i];
      const std::string stage = "stages[" + std::to_string(i) + "]";
      if (!Asks(s.questText))
        faults.push_back({file, asset, stage + ".question", "is not a question: '" + engine::Excerpt(s.questText) + "' ends without a question mark"});
      if (s.rightAnswer == 0 && !s.isSpecialCaseSelection) {
        if (!s.hasThirdAnswer)
          faults.push_back({file, asset, stage + ".fail",
                            "is never played: with rightAnswer 0 and no specialCaseSelection answers 1 and 2 both play the success scene; "
                            "make the stage a story branch (each answer its own scene) or give it one right answer"});
        else
          faults.push_back({file, asset, stage + ".rightAnswer",
                            "0 without specialCaseSelection: answer 2 plays answer 1's success scene, so the choice has no outcome of its "
                            "own; make the stage a story branch or give it one right answer"});
      }
      if (s.rightAnswer == 0 && s.isSpecialCaseSelection && s.hasThirdAnswer)
        faults.push_back({file, asset, stage + ".thirdAnswer",
                          "plays the fail scene, which on a story branch with rightAnswer 0 is answer 2's success: the wrong answer would "
                          "show a right one's outcome; leave the third answer out or give the stage one right answer"});
      // A variant follows the last special-case answer given before its timeline starts: an
      // earlier level's, an earlier stage's, or this stage's own (its outcome scenes play after it).
      const std::pair<const char*, const engine::TemplateRef*> scenes[] = {
          {"idle", &s.pdIntroIdle}, {"intro", &s.pdIntro}, {"success", &s.pdSuccess}, {"fail", &s.pdFail}, {"rewardedAnswer.scene", &s.pdRewardedAnswer}};
      for (auto& [key, t] : scenes) {
        bool after = choiceBefore || (s.isSpecialCaseSelection && std::string(key) != "idle" && std::string(key) != "intro");
        if (*t && !after && HasVariant(**t))
          faults.push_back({file, asset, stage + "." + key + ".variants",
                            "follow no choice: no special-case stage comes before this scene, so both variants always show as written"});
      }
      choiceBefore = choiceBefore || s.isSpecialCaseSelection;
    }
  }
  return faults;
}

std::vector<PackFault> StoryCheck::Scenes(const json& source, const std::string& file, const SpriteRoles& roles, float heroWidth,
                                          float heroHeight) {
  std::vector<PackFault> faults;
  const std::string asset = "Level " + std::to_string(source.at("level").get<long long>());
  const json& stages = source.at("stages");
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const std::string stage = "stages[" + std::to_string(i) + "]";
    std::vector<std::pair<std::string, const json*>> scenes;
    for (const char* key : kSceneKeys)
      if (stages[i].contains(key)) scenes.push_back({stage + "." + key, &stages[i].at(key)});
    if (stages[i].contains("rewardedAnswer")) scenes.push_back({stage + ".rewardedAnswer.scene", &stages[i]["rewardedAnswer"].at("scene")});
    for (auto& [where, scenePtr] : scenes) {
      const json& scene = *scenePtr;
      const SceneTracks tracks(scene);
      const double duration = scene.at("duration").get<double>();
      // Which objects show a name: the background a place, props (and the hero) a person.
      const std::string background = scene.contains("background") && scene["background"].is_string() ? scene["background"].get<std::string>()
                                     : scene.contains("background")                                     ? ""
                                                                                                        : "street-day";
      std::map<std::string, std::string> case1Of, case2Of;  // object -> its pair's other object
      for (auto& v : scene.value("variants", json::array())) {
        case1Of[v.at("case1").get<std::string>()] = v.at("case2").get<std::string>();
        case2Of[v.at("case2").get<std::string>()] = v.at("case1").get<std::string>();
      }
      if (scene.contains("caption")) {
        const std::string caption = scene.at("caption");
        std::set<std::string> said;  // each name once, and a name within another once ("station", not "station hall" too)
        for (auto& [sprite, role] : roles) {
          for (auto& name : role.names) {
            if (said.count(Lower(name)) || !Mentions(caption, name, !role.asWritten.count(name))) continue;
            // One mention, one finding: "station hall" also says "station", "Mill Street" "street";
            // the sprite's other names ("night" of street-night) are other things, checked on their own.
            for (auto& each : role.names)
              if (Names(name, each) || Names(each, name)) said.insert(Lower(each));
            // Every sprite that answers to this name, and the objects of the scene that show one.
            std::set<std::string> answering;
            for (auto& [other, r] : roles)
              if (std::any_of(r.names.begin(), r.names.end(), [&](auto& n) { return Lower(n) == Lower(name); })) answering.insert(other);
            if (answering.count(background)) continue;  // the background shows it in both branches
            std::vector<std::string> showing;
            for (auto& prop : scene.value("props", json::array()))
              // A place shows as the background or a second one faded over it, not as a small picture.
              if (const std::string drawn = prop.at("sprite"); answering.count(drawn) && (!roles.at(drawn).place || prop.value("fill", false)))
                showing.push_back(prop.at("name"));
            if (showing.empty()) {
              if (std::all_of(answering.begin(), answering.end(), [&](auto& a) { return roles.at(a).place; }))
                faults.push_back({file, asset, where + ".caption",
                                  "names the place '" + name + "', which the background " +
                                      (background.empty() ? std::string("(a flat colour)") : "'" + background + "'") + " does not show"});
              else if (role.person)
                faults.push_back({file, asset, where + ".caption", "names '" + name + "', whom no prop of the scene shows"});
              else {
                std::string sprites;  // every sprite that would do, "'night-shade' or 'street-night'"
                for (auto& s : answering) sprites += (sprites.empty() ? "'" : " or '") + s + "'";
                faults.push_back({file, asset, where + ".caption",
                                  "names '" + name + "', which no prop of the scene draws (sprite " + sprites +
                                      "); draw it, or say it is not there ('no " + name + "')"});
              }
              continue;
            }
            for (int branch = 1; branch <= 2; ++branch) {
              const auto& hiddenBy = branch == 1 ? case2Of : case1Of;  // branch 1 hides every case2 object
              bool shown = std::any_of(showing.begin(), showing.end(), [&](auto& o) { return !hiddenBy.count(o); });
              if (!shown)
                faults.push_back({file, asset, where + ".caption",
                                  "names '" + name + "', " + (role.person ? "whom" : "which") + " the scene shows only in branch " +
                                      std::to_string(3 - branch) + " of its variants: after answer " + std::to_string(branch) +
                                      " the caption names " + (role.person ? "someone who" : "something that") + " is not there"});
            }
          }
        }
        if (Names(caption, kHeroName) && scene.contains("hero") && scene["hero"].is_boolean())
          faults.push_back({file, asset, where + ".caption", std::string("names '") + kHeroName + "', but the scene leaves the hero out"});
      }
      // People within each other: sampled every twentieth of a second while both are shown.
      const std::vector<Figure> people = People(scene, roles, tracks, heroWidth, heroHeight);
      constexpr double kStep = 0.05;
      for (std::size_t a = 0; a < people.size(); ++a)
        for (std::size_t b = a + 1; b < people.size(); ++b) {
          // A pair of variants never shows together.
          auto pair = case1Of.find(people[a].object);
          if (pair != case1Of.end() && pair->second == people[b].object) continue;
          pair = case1Of.find(people[b].object);
          if (pair != case1Of.end() && pair->second == people[a].object) continue;
          double within = 0, first = -1;
          for (double t = 0; t < duration; t += kStep)
            if (people[a].ShownAt(t) && people[b].ShownAt(t) && Within(people[a], people[b], t)) {
              within += std::min(kStep, duration - t);
              if (first < 0) first = t;
            }
          if (within >= kLongestCrossing - 1e-9)
            faults.push_back({file, asset, where + ".props",
                              "'" + people[a].object + "' (" + people[a].shownAs + ") and '" + people[b].object + "' (" + people[b].shownAs +
                                  ") are drawn within each other for " + Shown(within) + " s from " + Shown(first) +
                                  " s; place people apart (half a figure's width at least)"});
        }
    }
  }
  return faults;
}

}  // namespace tools
