#include "tools/LevelSourceCompiler.h"

#include <algorithm>
#include <cfloat>
#include <cctype>
#include <climits>
#include <cmath>
#include <functional>

#include "app/scene/StageBuilder.h"
#include "content/PackTable.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateJson.h"
#include "engine/base/FieldReader.h"
#include "engine/timeline/TimelineJson.h"
#include "engine/base/FileBytes.h"

namespace tools {

namespace {

using engine::FieldError;
using engine::FieldReader;
using nlohmann::json;

constexpr const char* kEndReceiver = "TimelineEventHandler.EndIntroAnimation";
// Objects every scene may have; props may not take these names.
const std::set<std::string> kSceneObjects{"Background", "Hero", "Caption", "CaptionPlate"};

// A text a writer must fill in when the field is there.
std::string Filled(FieldReader& r, const char* key) {
  std::string text = r.Text(key);
  if (text.empty()) r.Fail(key, "must be a text that is not empty");
  return text;
}

// Zero passes here. Callers that need a real length check it themselves: CompileScene refuses a
// duration of 0, and AddProp refuses a span that is empty.
double Seconds(FieldReader& r, const char* key) { return r.Number(key, 0, DBL_MAX); }

// The limits are those of float, so a coordinate too large for a float is a fault at the writer's
// own field.
json Point(FieldReader& r, const char* key) {
  auto p = r.Numbers(key, 2, -FLT_MAX, FLT_MAX);
  return json::array({p[0], p[1]});
}

json Rect(json anchorMin, json anchorMax, json position, json size) {
  return {{"anchorMin", std::move(anchorMin)}, {"anchorMax", std::move(anchorMax)}, {"anchoredPosition", std::move(position)},
          {"sizeDelta", std::move(size)}, {"pivot", {0.5, 0.5}}};
}

// Position, rotation and scale are fixed at neutral values, so a node built here is placed through
// its rect alone.
json Node(const std::string& name, json rect, json components, json children = json::array(), bool active = true) {
  return {{"name", name},           {"active", active},          {"position", {0, 0, 0}},
          {"rotation", {0, 0, 0}},  {"scale", {1, 1, 1}},        {"rect", std::move(rect)},
          {"components", std::move(components)},                 {"children", std::move(children)}};
}

json Component(const std::string& type, json fields = json::object()) { return {{"type", type}, {"fields", std::move(fields)}}; }

// What one scene is being built from and into.
struct Scene {
  const SpriteTable& sprites;
  const SpriteScales* scales;
  std::set<std::string>& usedSprites;
  const HeroFigure* hero;
  bool& usesHero;
  HeroMood mood = HeroMood::kNone;  // the face he makes through the scene
  double duration = 0;
  json children = json::array();
  json activations = json::array();
  json curves = json::array();
  std::set<std::string> names;  // objects of the scene, by path from the root
  std::map<std::string, float> lifts;  // props drawn grown about their feet: how far their centre rose

  // The sprite's size, as the default size of what shows it.
  json UseSprite(FieldReader& r, const char* key, const std::string& name) {
    // The iterator is dereferenced below, so this relies on Fail throwing. The returned pair is
    // [width, height].
    auto it = sprites.find(name);
    if (it == sprites.end()) r.Fail(key, "no sprite '" + engine::Excerpt(name) + "' in sprites.json");
    usedSprites.insert(name);
    return json::array({it->second.at("width"), it->second.at("height")});
  }
  // Nodes become siblings in the order of these calls: background, props, hero, caption.
  void Add(const std::string& name, json node) {
    names.insert(name);
    children.push_back(std::move(node));
  }
};

void AddBackground(FieldReader& r, Scene& s) {
  json fields;
  // Any other type is refused here with a message naming both allowed forms; without this, a
  // number or an object would fall through to the text branch.
  if (r.Has("background") && !r.Require("background").is_array() && !r.Require("background").is_string())
    r.Fail("background", "must be a sprite name or a colour [r, g, b, a]");
  if (r.Has("background") && r.Require("background").is_array()) {
    auto c = r.Numbers("background", 4, 0, 1);
    fields["color"] = json::array({c[0], c[1], c[2], c[3]});  // a flat colour
  } else {
    // The default sprite must be in the table too. If it is not, a scene without a background
    // field still gets a fault on "background".
    std::string sprite = r.Has("background") ? r.Text("background") : "street-day";
    // Called for the check and the record of use; the size it returns is dropped because the
    // background's rect does not depend on the picture.
    s.UseSprite(r, "background", sprite);
    fields = {{"sprite", sprite}, {"color", {1, 1, 1, 1}}};
  }
  s.Add("Background", Node("Background", Rect({0, 0}, {1, 1}, {0, 0}, {0, 0}), json::array({Component("Image", fields)})));
}

void AddProp(FieldReader& prop, Scene& s) {
  std::string name = Filled(prop, "name");
  if (name.find('/') != std::string::npos || kSceneObjects.count(name) || s.names.count(name))
    prop.Fail("name", "'" + engine::Excerpt(name) + "' is taken or not a plain name");
  std::string sprite = prop.Text("sprite");
  json size = s.UseSprite(prop, "sprite", sprite);
  if (prop.Has("size")) size = Point(prop, "size");
  json at = prop.Has("at") ? Point(prop, "at") : json::array({0, 0});
  // A prop over the whole stage, stretched as the background is (a second background that fades
  // in or out); it takes no place or size of its own.
  const bool fill = prop.Bool("fill", false);
  if (fill && (prop.Has("at") || prop.Has("size"))) prop.Fail("fill", "a prop that fills the stage takes no 'at' or 'size'");
  // A scaled sprite (the people, at the hero's size) grows from where the level stands its feet.
  const SpriteScale* scaled = nullptr;
  if (s.scales)
    if (auto it = s.scales->find(sprite); it != s.scales->end()) scaled = &it->second;
  if (scaled && !fill) {
    const std::pair<float, float> listed = prop.Has("size") ? std::pair<float, float>{size[0].get<float>(), size[1].get<float>()}
                                                            : std::pair<float, float>(scaled->listed);
    DrawnBox box = DrawnBox::Of(listed, scaled->scale);
    // At its own size the picture is drawn pixel for pixel: the table's rounded size, lifted to match.
    if (!prop.Has("size")) box = {size[0].get<float>(), size[1].get<float>(), (size[1].get<float>() - listed.second) / 2};
    size = json::array({box.width, box.height});
    at[1] = at[1].get<double>() + box.lift;
    s.lifts[name] = box.lift;
  }
  if (prop.Has("from") || prop.Has("until")) {
    double from = prop.Has("from") ? Seconds(prop, "from") : 0.0;
    double until = prop.Has("until") ? Seconds(prop, "until") : s.duration;
    if (from >= until || until > s.duration) throw FieldError(prop.origin(), prop.path(), "must appear within the scene (from < until <= duration)");
    s.activations.push_back({{"target", name}, {"clips", json::array({json::array({from, until})})}});
  }
  json image = Component("Image", {{"sprite", sprite}, {"color", {1, 1, 1, 1}}});
  s.Add(name, Node(name, fill ? Rect({0, 0}, {1, 1}, {0, 0}, {0, 0}) : Rect({0.5, 0.5}, {0.5, 0.5}, at, size), json::array({image})));
}

void AddHero(FieldReader& scene, Scene& s) {
  if (scene.Has("hero") && scene.Require("hero").is_boolean()) {
    if (!scene.Bool("hero")) return;  // a scene without Tobin
    scene.Fail("hero", "must be an object, or false for a scene without Tobin");
  }
  json none = json::object();
  FieldReader hero = scene.Has("hero") ? scene.Object("hero") : FieldReader(none, scene.origin(), scene.PathOf("hero"));
  json from = hero.Has("from") ? Point(hero, "from") : json::array({0, -50});
  json to = hero.Has("to") ? Point(hero, "to") : from;
  hero.Finish();
  if (!s.hero) {
    // His sources are at fault and say so; a stand-in keeps the scene's tracks on him from faulting too.
    s.Add("Hero", Node("Hero", Rect({0.5, 0.5}, {0.5, 0.5}, from, {140, 320}), json::array()));
    return;
  }
  s.usesHero = true;
  // The walk spans the whole scene, so the end signal comes as he arrives.
  for (int axis = 0; axis < 2; ++axis)
    if (from[axis] != to[axis])
      s.curves.push_back({{"target", "Hero"},
                          {"property", axis == 0 ? "anchoredPosition.x" : "anchoredPosition.y"},
                          {"keys", json::array({json::array({0, from[axis]}), json::array({s.duration, to[axis]})})}});
  // His bones swing as he walks, or sway while he stands; the skinned figure is the skin loader's.
  for (auto& curve : s.hero->Curves(from != to, s.duration, "Hero/")) s.curves.push_back(curve);
  // His face says how the scene goes for him, by its bones and its swapped drawing; the writer's own
  // tracks on those bones and faces come later.
  for (auto& curve : s.hero->MoodCurves(s.mood, s.duration, "Hero/")) s.curves.push_back(curve);
  for (auto& track : s.hero->MoodActivations(s.mood, s.duration, "Hero/")) s.activations.push_back(track);
  json figure = s.hero->Node(from, "Hero/");
  s.Add("Hero", figure);
  std::function<void(const json&, const std::string&)> name = [&](const json& node, const std::string& path) {
    s.names.insert(path);
    for (auto& child : node.value("children", json::array())) name(child, path + "/" + child.at("name").get<std::string>());
  };
  name(figure, "Hero");
}

constexpr double kCaptionPlateAlpha = 0.78;

void AddCaption(FieldReader& scene, Scene& s) {
  if (!scene.Has("caption")) return;
  std::string text = Filled(scene, "caption");
  json label = Component("Text", {{"text", text}, {"fontSize", 44}, {"color", {1, 1, 1, 1}}});
  // The caption's own band of the stage, over a dark plate so it reads over any background: above
  // the screen's buttons and the question's band, below the hero's feet.
  json plate = Component("Image", {{"color", {0.05, 0.05, 0.08, kCaptionPlateAlpha}}});
  s.Add("CaptionPlate", Node("CaptionPlate", Rect({0, 0}, {1, 0}, {0, app::kCaptionBandMiddle}, {-40, app::kCaptionPlateHeight}), json::array({plate})));
  s.Add("Caption", Node("Caption", Rect({0, 0}, {1, 0}, {0, app::kCaptionBandMiddle}, {-100, 140}), json::array({label})));
  // Both fade in over the first half second (or the whole scene, if shorter) so the text never pops.
  const double fade = std::min(0.5, s.duration);
  s.curves.push_back({{"target", "CaptionPlate"}, {"property", "color.a"}, {"keys", json::array({json::array({0, 0}), json::array({fade, kCaptionPlateAlpha})})}});
  s.curves.push_back({{"target", "Caption"}, {"property", "color.a"}, {"keys", json::array({json::array({0, 0}), json::array({fade, 1})})}});
}

// SpecialCaseOnOff on the root: each pair of scene objects shows the variant of the chosen branch.
json Variants(FieldReader& scene, const Scene& s) {
  json components = json::array();
  if (!scene.Has("variants")) return components;
  scene.Objects("variants", [&](FieldReader& v, std::size_t) {
    json fields = json::object();
    for (const char* key : {"case1", "case2"}) {
      std::string name = Filled(v, key);
      // Since names holds paths, a part of the hero can be chosen as well as a prop. In a scene
      // with "hero": false, "Hero" is refused here.
      if (!s.names.count(name)) v.Fail(key, "'" + engine::Excerpt(name) + "' is not an object of this scene");
      fields[std::string(key) + "Object"] = name;
    }
    components.push_back(Component("SpecialCaseOnOff", fields));
  });
  return components;
}

// Writer-authored tracks in the timeline's own JSON form, after the generated ones. They are read
// here with the timeline reader itself, so a fault names the writer's own field.
void AddExplicitTracks(FieldReader& scene, Scene& s, json& signals) {
  if (!scene.Has("tracks")) return;
  FieldReader tracks = scene.Object("tracks");
  json own = {{"duration", s.duration}};
  for (const char* key : {"activations", "curves", "signals"})
    if (tracks.Has(key)) own[key] = tracks.Require(key);
  tracks.Finish();
  std::vector<std::string> paths(s.names.begin(), s.names.end());
  paths.push_back("");
  // Without the hero's sources (their own faults say so) his bones are unknown: tracks on them
  // are left out of the stand-in's scene rather than faulted a second time.
  if (!s.hero)
    for (const char* key : {"activations", "curves"})
      if (own.contains(key) && own[key].is_array()) {
        json& list = own[key];
        for (auto it = list.begin(); it != list.end();)
          it = it->is_object() && it->contains("target") && (*it)["target"].is_string() &&
                       (*it)["target"].get<std::string>().rfind("Hero/", 0) == 0
                   ? list.erase(it)
                   : std::next(it);
      }
  FieldReader check(own, tracks.origin(), tracks.path());
  engine::ReadTimeline(check, &paths);
  if (own.contains("signals"))
    for (std::size_t i = 0; i < own["signals"].size(); ++i)
      if (own["signals"][i].at("receiver") == kEndReceiver)
        throw FieldError(tracks.origin(), tracks.PathOf("signals[" + std::to_string(i) + "]"),
                         "the end signal is added by the tool; do not write it");
  for (auto& t : own.value("activations", json::array())) s.activations.push_back(t);
  // The hero is a figure of meshes, not a picture: his opacity is his group's.
  for (auto& t : own.value("curves", json::array())) {
    if (s.hero && s.names.count("Hero") && t.at("target") == "Hero" && t.at("property") == "color.a") t["property"] = "alpha";
    // A grown prop's height moves with its centre, so its feet go where the writer's keys put the listed box's.
    if (auto lift = s.lifts.find(t.at("target").get<std::string>()); lift != s.lifts.end() && t.at("property") == "anchoredPosition.y")
      for (auto& key : t["keys"]) key[1] = key[1].get<double>() + lift->second;
    s.curves.push_back(t);
  }
  for (auto& t : own.value("signals", json::array())) signals.push_back(t);
}

// The end signal goes after the writer's signals, at exactly the scene's duration. Lists with
// nothing in them are left out of the result.
json Timeline(Scene& s, json signals, bool endSignal) {
  if (endSignal) signals.push_back({{"time", s.duration}, {"target", ""}, {"receiver", kEndReceiver}});
  json t = {{"duration", s.duration}};
  if (!s.activations.empty()) t["activations"] = s.activations;
  if (!s.curves.empty()) t["curves"] = s.curves;
  if (!signals.empty()) t["signals"] = signals;
  return t;
}

json CompileScene(FieldReader scene, const std::string& name, bool endSignal, const SpriteTable& sprites, const SpriteScales* scales,
                  std::set<std::string>& used, const HeroFigure* hero, bool& usesHero, HeroMood mood) {
  Scene s{sprites, scales, used, hero, usesHero, mood, 0, json::array(), json::array(), json::array(), {}, {}};
  scene.Text("about", "");
  s.duration = Seconds(scene, "duration");
  if (s.duration <= 0) scene.Fail("duration", "must be more than 0 seconds");
  AddBackground(scene, s);
  if (scene.Has("props")) scene.Objects("props", [&](FieldReader& prop, std::size_t) { AddProp(prop, s); });
  AddHero(scene, s);
  AddCaption(scene, s);
  json signals = json::array();
  AddExplicitTracks(scene, s, signals);
  json components = json::array({Component("TimelinePlayer", {{"timeline", Timeline(s, signals, endSignal)}, {"playOnAwake", false}}),
                                 Component("TimelineEventHandler")});
  for (auto& v : Variants(scene, s)) components.push_back(v);
  scene.Finish();
  json root = Node(name, Rect({0, 0}, {1, 1}, {0, 0}, {0, 0}), components, s.children);
  // Shape, components, track targets and receivers as the pack reader will check them; what the
  // writer wrote was checked above, so a fault here is in what the tool made of it.
  try {
    engine::ComponentRegistry::ValidateTemplate(engine::TemplateFromJson(root, "template '" + name + "'"));
  } catch (const FieldError& e) {
    throw FieldError(scene.origin(), scene.path(), "makes a template the pack reader refuses (" + e.field + ": " + e.fault + ")");
  }
  return root;
}

struct LevelBuild {
  int number;
  const SpriteTable& sprites;
  const SpriteScales* scales;
  const HeroFigure* hero;
  CompiledLevel out;

  // Adds the scene as a template asset and returns its name, or null when the source has none.
  json AddScene(FieldReader& stage, const char* key, int stageNo, bool endSignal, bool required, HeroMood mood) {
    if (!stage.Has(key)) {
      if (required) stage.Fail(key, "is missing");
      return nullptr;
    }
    std::string name = LevelSourceCompiler::LevelAssetName(number) + (stageNo ? " stage " + std::to_string(stageNo) + " " : " ") + key;
    out.assets.push_back({name, "template", CompileScene(stage.Object(key), name, endSignal, sprites, scales, out.sprites, hero, out.hero, mood)});
    return name;
  }
  json Stage(FieldReader& r, std::size_t index);
};

json LevelBuild::Stage(FieldReader& r, std::size_t index) {
  json st;
  int no = static_cast<int>(index) + 1;
  r.Text("about", "");
  // The game only shows the first stage's idle scene; elsewhere it would be dead content.
  if (index > 0 && r.Has("idle")) r.Fail("idle", "only the first stage has an idle scene");
  // Worried while the question comes, glad at a success, sad at a fail; on a story branch with
  // both answers right the fail scene is answer 2's success.
  const json& raw = r.value();
  const bool failIsBranch = raw.value("specialCaseSelection", false) == true && raw.contains("rightAnswer") && raw["rightAnswer"] == 0;
  st["pdIntroIdle"] = index == 0 ? AddScene(r, "idle", 0, false, true, HeroMood::kNone) : json(nullptr);
  st["pdIntro"] = AddScene(r, "intro", no, true, true, HeroMood::kWorried);
  st["pdSuccess"] = AddScene(r, "success", no, true, true, HeroMood::kHappy);
  st["pdFail"] = AddScene(r, "fail", no, true, true, failIsBranch ? HeroMood::kHappy : HeroMood::kSad);
  st["questText"] = Filled(r, "question");
  const json& answers = r.Require("answers");
  if (!answers.is_array() || answers.size() != 2 || !answers[0].is_string() || !answers[1].is_string())
    r.Fail("answers", "must be a list of two texts");
  st["answer1Text"] = answers[0];
  st["answer2Text"] = answers[1];
  st["isSpecialCaseSelection"] = r.Bool("specialCaseSelection", false);
  st["hasThirdAnswer"] = r.Has("thirdAnswer");
  st["answer3Text"] = r.Has("thirdAnswer") ? Filled(r, "thirdAnswer") : "";
  st["hasRewardedAnswer"] = r.Has("rewardedAnswer");
  st["pdRewardedAnswer"] = nullptr;
  st["rewardedAnswerText"] = "";
  st["rewardedAnswerSprite"] = nullptr;
  if (r.Has("rewardedAnswer")) {
    FieldReader rw = r.Object("rewardedAnswer");
    st["rewardedAnswerText"] = Filled(rw, "text");
    if (rw.Has("sprite")) {
      std::string sprite = rw.Text("sprite");
      if (!sprites.count(sprite)) rw.Fail("sprite", "must name a sprite of sprites.json");
      out.sprites.insert(sprite);
      st["rewardedAnswerSprite"] = sprite;
    }
    std::string name = LevelSourceCompiler::LevelAssetName(number) + " stage " + std::to_string(no) + " rewarded";
    out.assets.push_back({name, "template", CompileScene(rw.Object("scene"), name, true, sprites, scales, out.sprites, hero, out.hero, HeroMood::kHappy)});
    st["pdRewardedAnswer"] = name;
    rw.Finish();
  }
  const json& right = r.Require("rightAnswer");
  long long rightAnswer = 0;
  try {
    rightAnswer = FieldReader::WholeNumber(right, 0, 2, r.origin(), r.PathOf("rightAnswer"));
  } catch (const FieldError&) {
    r.Fail("rightAnswer", "must be 0 (both right), 1 or 2");
  }
  st["rightAnswer"] = rightAnswer;
  return st;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::optional<std::string> text = engine::ReadFileBytes(file);
  // Thrown as a FieldError so that an unreadable file is reported through the same catch as a
  // malformed one.
  if (!text) throw FieldError(file.string(), "", "cannot be opened");
  return std::move(*text);
}

// Two names of a sprite are one when they differ only in case ("Mira", "mira").
bool SameWord(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::filesystem::path> LevelFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error code given, a missing folder yields an empty list instead of an exception, and
  // CompileDirectory reports that as a fault. Subfolders are not searched.
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());  // a stable order, whatever the file system lists
  return files;
}

}  // namespace

int LevelSourceCompiler::ScaledPixels(int listed, double scale) {
  const long long hundredths = std::llround(scale * 100);
  return static_cast<int>((static_cast<long long>(listed) * hundredths + 50) / 100);
}

SpriteTable LevelSourceCompiler::ReadSprites(const std::filesystem::path& file, std::vector<PackFault>& faults, SpriteRoles* roles,
                                             SpriteScales* scales) {
  SpriteTable table;
  json root;
  try {
    root = engine::ParseStrictJson(ReadFile(file), file.string());
    if (!root.is_object()) throw FieldError(file.string(), "", "must hold an object of sprites by name");
  } catch (const FieldError& e) {
    faults.push_back(PackFault::Of(e, "-"));
    return table;
  }
  for (auto& [name, data] : root.items()) {
    // Each sprite on its own, so one bad entry does not hide the others.
    try {
      if (name.empty() || name.size() > engine::ContentBundle::kMaxNameLength)
        throw FieldError(file.string(), "", "a sprite name must be 1 to " + std::to_string(engine::ContentBundle::kMaxNameLength) + " bytes");
      FieldReader s(data, file.string());
      const int width = static_cast<int>(s.Int("width", 1, INT_MAX));
      const int height = static_cast<int>(s.Int("height", 1, INT_MAX));
      s.Numbers("color", 4, 0, 1);
      SpriteRole role;
      json picture = data;
      for (const char* key : {"person", "place"}) {
        if (!roles || !s.Has(key)) continue;
        if (role.person || role.place) s.Fail(key, "a sprite draws a person or a place, not both");
        (std::string(key) == "person" ? role.person : role.place) = true;
        s.List(key, [&](const json& v, const std::string& path) {
          if (!v.is_string() || v.get<std::string>().empty()) throw FieldError(file.string(), path, "must be a name that is not empty");
          role.names.push_back(v.get<std::string>());
        });
        picture.erase(key);
      }
      double scale = 1;
      if (scales && s.Has("scale")) {
        scale = s.Number("scale", 0.1, 10);
        if (std::abs(scale * 100 - std::round(scale * 100)) > 1e-6) s.Fail("scale", "must be given in hundredths (2.1, 0.95)");
        if (role.place) s.Fail("scale", "a place is drawn over the whole stage, at no scale of its own");
        const int drawnWidth = ScaledPixels(width, scale), drawnHeight = ScaledPixels(height, scale);
        if (drawnWidth < 1 || drawnHeight < 1) s.Fail("scale", "draws the sprite smaller than a pixel");
        picture["width"] = drawnWidth;
        picture["height"] = drawnHeight;
        picture.erase("scale");
      }
      // More words a caption may name the sprite by, and words of its name a caption uses plainly.
      std::vector<std::string> aliases, notNames;
      for (const char* key : {"aliases", "notNames"}) {
        if (!roles || !s.Has(key)) continue;
        auto& words = std::string(key) == "aliases" ? aliases : notNames;
        s.List(key, [&](const json& v, const std::string& path) {
          if (!v.is_string() || v.get<std::string>().empty()) throw FieldError(file.string(), path, "must be a word that is not empty");
          words.push_back(v.get<std::string>());
        });
        picture.erase(key);
      }
      s.Finish();
      const std::vector<std::string> own = StoryCheck::WordsOf(name, {}, {});
      for (std::size_t i = 0; roles && i < notNames.size(); ++i)
        if (std::none_of(own.begin(), own.end(), [&](auto& w) { return SameWord(w, notNames[i]); }))
          s.Fail("notNames", "'" + notNames[i] + "' is not a word of the sprite's name; it only takes back a word the name gives");
      table[name] = picture;
      if (scale != 1) (*scales)[name] = {static_cast<float>(scale), {width, height}};
      if (roles) {
        for (auto& w : StoryCheck::WordsOf(name, aliases, notNames))
          if (std::none_of(role.names.begin(), role.names.end(), [&](auto& n) { return SameWord(n, w); })) role.names.push_back(w);
        // An alias stands as written: "roll" names the bread, "rolls off the stall" does not.
        for (auto& a : aliases)
          if (std::none_of(own.begin(), own.end(), [&](auto& w) { return SameWord(w, a); })) role.asWritten.insert(a);
        role.size = {static_cast<float>(width), static_cast<float>(height)};
        role.scale = static_cast<float>(scale);
        (*roles)[name] = role;
      }
    } catch (const FieldError& e) {
      faults.push_back(PackFault::Of(e, engine::Excerpt(name, engine::ContentBundle::kMaxNameLength)));
    }
  }
  return table;
}

CompiledLevel LevelSourceCompiler::CompileLevel(const json& source, const SpriteTable& sprites, const std::string& origin,
                                                const HeroFigure* hero, const SpriteScales* scales) {
  FieldReader r(source, origin);
  LevelBuild b{static_cast<int>(r.Int("level", 1, PackTable::kMaxLevel)), sprites, scales, hero, {}};
  b.out.number = b.number;
  r.Text("title", "");
  r.Text("about", "");
  json stages = json::array();
  r.Objects("stages", [&](FieldReader& stage, std::size_t i) { stages.push_back(b.Stage(stage, i)); });
  if (stages.empty()) r.Fail("stages", "must be a list of at least one stage");
  r.Finish();
  b.out.assets.push_back({LevelAssetName(b.number), "level", {{"stages", stages}}});
  return b.out;
}

LevelSources LevelSourceCompiler::CompileDirectory(const std::filesystem::path& dir, std::vector<PackFault>& faults) {
  LevelSources result;
  result.sprites = ReadSprites(dir / "sprites.json", faults, &result.roles, &result.scales);
  result.hero = HeroCompiler::CompileDirectory(dir, faults);
  auto files = LevelFiles(dir / "levels");
  if (files.empty()) faults.push_back({(dir / "levels").string(), "-", "-", "holds no level sources (*.json)"});
  for (auto& file : files) {
    std::string asset = "-";
    try {
      json source = engine::ParseStrictJson(ReadFile(file), file.string());
      // The level's name for the fault lines, once its number reads as one.
      if (source.is_object() && source.contains("level")) {
        try {
          asset = LevelAssetName(static_cast<int>(FieldReader::WholeNumber(source.at("level"), 1, PackTable::kMaxLevel, "", "")));
        } catch (const FieldError&) {
        }
      }
      CompiledLevel level = CompileLevel(source, result.sprites, file.string(), result.hero.hero ? &*result.hero.hero : nullptr, &result.scales);
      level.sourceFile = file.string();
      level.source = std::move(source);
      if (auto it = result.levels.find(level.number); it != result.levels.end())
        throw FieldError(file.string(), "level", "level " + std::to_string(level.number) + " is also written in " + it->second.sourceFile);
      result.levels.emplace(level.number, std::move(level));
    } catch (const FieldError& e) {
      faults.push_back(PackFault::Of(e, asset));
    }
  }
  return result;
}

}  // namespace tools
