#include "tools/LevelSourceCompiler.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/assets/Template.h"
#include "engine/assets/TemplateJson.h"

namespace tools {

namespace {

using nlohmann::json;

constexpr const char* kEndReceiver = "TimelineEventHandler.EndIntroAnimation";
// Objects every scene may have; props may not take these names.
const std::set<std::string> kSceneObjects{"Background", "Hero", "Caption"};

[[noreturn]] void Fail(const std::string& field, const std::string& what) { throw SourceError{field, what}; }

std::string At(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }

// Hand-edited files: a misspelt key must be an error, not a silently ignored field.
void OnlyKeys(const json& j, std::initializer_list<const char*> known, const std::string& where) {
  if (!j.is_object()) Fail(where, "must be an object");
  for (auto& item : j.items()) {
    const std::string& key = item.key();
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
      Fail(where.empty() ? key : where + "." + key, "unknown field");
  }
}

std::string Text(const json& j, const char* key, const std::string& where, bool required) {
  if (!j.contains(key)) {
    if (required) Fail(At(where, key), "is missing");
    return {};
  }
  if (!j.at(key).is_string() || j.at(key).get<std::string>().empty()) Fail(At(where, key), "must be a text that is not empty");
  return j.at(key).get<std::string>();
}

double Seconds(const json& v, const std::string& where) {
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) Fail(where, "must be a number of seconds (0 or more)");
  return v.get<double>();
}

json Point(const json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) Fail(where, "must be [x, y]");
  return json::array({v[0].get<double>(), v[1].get<double>()});
}

json Rect(json anchorMin, json anchorMax, json position, json size) {
  return {{"anchorMin", std::move(anchorMin)}, {"anchorMax", std::move(anchorMax)}, {"anchoredPosition", std::move(position)},
          {"sizeDelta", std::move(size)}, {"pivot", {0.5, 0.5}}};
}

json Node(const std::string& name, json rect, json components, json children = json::array(), bool active = true) {
  return {{"name", name},           {"active", active},          {"position", {0, 0, 0}},
          {"rotation", {0, 0, 0}},  {"scale", {1, 1, 1}},        {"rect", std::move(rect)},
          {"components", std::move(components)},                 {"children", std::move(children)}};
}

json Component(const std::string& type, json fields = json::object()) { return {{"type", type}, {"fields", std::move(fields)}}; }

// What one scene is being built from and into.
struct Scene {
  const SpriteTable& sprites;
  std::set<std::string>& usedSprites;
  std::string where;
  double duration = 0;
  json children = json::array();
  json activations = json::array();
  json curves = json::array();
  std::set<std::string> names;  // objects of the scene, by path from the root

  json UseSprite(const json& v, const std::string& field) {
    if (!v.is_string()) Fail(field, "must be a sprite name");
    std::string name = v.get<std::string>();
    auto it = sprites.find(name);
    if (it == sprites.end()) Fail(field, "no sprite '" + name + "' in sprites.json");
    usedSprites.insert(name);
    return json::array({it->second.at("width"), it->second.at("height")});
  }
  void Add(const std::string& name, json node) {
    names.insert(name);
    children.push_back(std::move(node));
  }
};

void AddBackground(const json& scene, Scene& s) {
  const json& bg = scene.contains("background") ? scene.at("background") : json("street-day");
  json fields;
  if (bg.is_array()) {
    fields["color"] = bg;  // a flat colour; the Image check below refuses a malformed one
  } else {
    s.UseSprite(bg, At(s.where, "background"));
    fields = {{"sprite", bg}, {"color", {1, 1, 1, 1}}};
  }
  s.Add("Background", Node("Background", Rect({0, 0}, {1, 1}, {0, 0}, {0, 0}), json::array({Component("Image", fields)})));
}

void AddProp(const json& prop, const std::string& where, Scene& s) {
  OnlyKeys(prop, {"name", "sprite", "at", "size", "from", "until"}, where);
  std::string name = Text(prop, "name", where, true);
  if (name.find('/') != std::string::npos || kSceneObjects.count(name) || s.names.count(name))
    Fail(At(where, "name"), "'" + name + "' is taken or not a plain name");
  if (!prop.contains("sprite")) Fail(At(where, "sprite"), "is missing");
  json size = s.UseSprite(prop.at("sprite"), At(where, "sprite"));
  if (prop.contains("size")) size = Point(prop.at("size"), At(where, "size"));
  json at = prop.contains("at") ? Point(prop.at("at"), At(where, "at")) : json::array({0, 0});
  if (prop.contains("from") || prop.contains("until")) {
    double from = prop.contains("from") ? Seconds(prop.at("from"), At(where, "from")) : 0.0;
    double until = prop.contains("until") ? Seconds(prop.at("until"), At(where, "until")) : s.duration;
    if (from >= until || until > s.duration) Fail(where, "must appear within the scene (from < until <= duration)");
    s.activations.push_back({{"target", name}, {"clips", json::array({json::array({from, until})})}});
  }
  json image = Component("Image", {{"sprite", prop.at("sprite")}, {"color", {1, 1, 1, 1}}});
  s.Add(name, Node(name, Rect({0.5, 0.5}, {0.5, 0.5}, at, size), json::array({image})));
}

void AddHero(const json& scene, Scene& s) {
  json hero = scene.contains("hero") ? scene.at("hero") : json::object();
  if (hero.is_boolean() && !hero.get<bool>()) return;  // a scene without Tobin
  std::string where = At(s.where, "hero");
  OnlyKeys(hero, {"sprite", "from", "to"}, where);
  json sprite = hero.contains("sprite") ? hero.at("sprite") : json("hero");
  json size = s.UseSprite(sprite, At(where, "sprite"));
  json from = hero.contains("from") ? Point(hero.at("from"), At(where, "from")) : json::array({0, -250});
  json to = hero.contains("to") ? Point(hero.at("to"), At(where, "to")) : from;
  // The walk spans the whole scene, so the end signal comes as he arrives.
  for (int axis = 0; axis < 2; ++axis)
    if (from[axis] != to[axis])
      s.curves.push_back({{"target", "Hero"},
                          {"property", axis == 0 ? "anchoredPosition.x" : "anchoredPosition.y"},
                          {"keys", json::array({json::array({0, from[axis]}), json::array({s.duration, to[axis]})})}});
  json image = Component("Image", {{"sprite", sprite}, {"color", {1, 1, 1, 1}}});
  s.Add("Hero", Node("Hero", Rect({0.5, 0.5}, {0.5, 0.5}, from, size), json::array({image})));
}

void AddCaption(const json& scene, Scene& s) {
  std::string text = Text(scene, "caption", s.where, false);
  if (text.empty()) return;
  json label = Component("Text", {{"text", text}, {"fontSize", 44}, {"color", {1, 1, 1, 1}}});
  s.Add("Caption", Node("Caption", Rect({0, 0}, {1, 0}, {0, 180}, {-120, 220}), json::array({label})));
  // Fades in over the first half second (or the whole scene, if shorter) so the text never pops.
  s.curves.push_back({{"target", "Caption"}, {"property", "color.a"}, {"keys", json::array({json::array({0, 0}), json::array({std::min(0.5, s.duration), 1})})}});
}

// SpecialCaseOnOff on the root: each pair of scene objects shows the variant of the chosen branch.
json Variants(const json& scene, const Scene& s) {
  json components = json::array();
  if (!scene.contains("variants")) return components;
  std::string where = At(s.where, "variants");
  if (!scene.at("variants").is_array()) Fail(where, "must be a list");
  for (std::size_t i = 0; i < scene.at("variants").size(); ++i) {
    const json& v = scene.at("variants")[i];
    std::string vw = where + "[" + std::to_string(i) + "]";
    OnlyKeys(v, {"case1", "case2"}, vw);
    json fields = json::object();
    for (const char* key : {"case1", "case2"}) {
      std::string name = Text(v, key, vw, true);
      if (!s.names.count(name)) Fail(At(vw, key), "'" + name + "' is not an object of this scene");
      fields[std::string(key) + "Object"] = name;
    }
    components.push_back(Component("SpecialCaseOnOff", fields));
  }
  return components;
}

// Writer-authored tracks in the timeline's own JSON form, after the generated ones.
void AddExplicitTracks(const json& scene, Scene& s, json& signals) {
  if (!scene.contains("tracks")) return;
  std::string where = At(s.where, "tracks");
  const json& tracks = scene.at("tracks");
  OnlyKeys(tracks, {"activations", "curves", "signals"}, where);
  for (auto& [key, list] : tracks.items()) {
    if (!list.is_array()) Fail(At(where, key.c_str()), "must be a list");
    json& into = key == "activations" ? s.activations : key == "curves" ? s.curves : signals;
    for (auto& track : list) {
      if (key == "signals" && track.is_object() && track.value("receiver", "") == kEndReceiver)
        Fail(At(where, "signals"), "the end signal is added by the tool; do not write it");
      into.push_back(track);
    }
  }
}

json Timeline(Scene& s, json signals, bool endSignal) {
  if (endSignal) signals.push_back({{"time", s.duration}, {"target", ""}, {"receiver", kEndReceiver}});
  json t = {{"duration", s.duration}};
  if (!s.activations.empty()) t["activations"] = s.activations;
  if (!s.curves.empty()) t["curves"] = s.curves;
  if (!signals.empty()) t["signals"] = signals;
  return t;
}

json CompileScene(const json& scene, const std::string& name, const std::string& where, bool endSignal, const SpriteTable& sprites,
                  std::set<std::string>& used) {
  OnlyKeys(scene, {"about", "duration", "background", "caption", "hero", "props", "variants", "tracks"}, where);
  Scene s{sprites, used, where, 0, json::array(), json::array(), json::array(), {}};
  if (!scene.contains("duration")) Fail(At(where, "duration"), "is missing");
  s.duration = Seconds(scene.at("duration"), At(where, "duration"));
  if (s.duration <= 0) Fail(At(where, "duration"), "must be more than 0 seconds");
  AddBackground(scene, s);
  if (scene.contains("props")) {
    if (!scene.at("props").is_array()) Fail(At(where, "props"), "must be a list");
    for (std::size_t i = 0; i < scene.at("props").size(); ++i)
      AddProp(scene.at("props")[i], At(where, "props") + "[" + std::to_string(i) + "]", s);
  }
  AddHero(scene, s);
  AddCaption(scene, s);
  json signals = json::array();
  AddExplicitTracks(scene, s, signals);
  json components = json::array({Component("TimelinePlayer", {{"timeline", Timeline(s, signals, endSignal)}, {"playOnAwake", false}}),
                     Component("TimelineEventHandler")});
  for (auto& v : Variants(scene, s)) components.push_back(v);
  json root = Node(name, Rect({0, 0}, {1, 1}, {0, 0}, {0, 0}), components, s.children);
  // Shape, components, track targets and receivers as the pack reader will check them.
  try {
    engine::ComponentRegistry::ValidateTemplate(engine::TemplateFromJson(root, "template '" + name + "'"));
  } catch (const engine::ContentError& e) {
    Fail(where, e.what());
  }
  return root;
}

struct LevelBuild {
  int number;
  const SpriteTable& sprites;
  CompiledLevel out;

  // Adds the scene as a template asset and returns its name, or null when the source has none.
  json AddScene(const json& stage, const char* key, const std::string& where, int stageNo, bool endSignal, bool required) {
    if (!stage.contains(key)) {
      if (required) Fail(At(where, key), "is missing");
      return nullptr;
    }
    std::string name = LevelSourceCompiler::LevelAssetName(number) + (stageNo ? " stage " + std::to_string(stageNo) + " " : " ") + key;
    out.assets.push_back({name, "template", CompileScene(stage.at(key), name, At(where, key), endSignal, sprites, out.sprites)});
    return name;
  }
  json Stage(const json& j, std::size_t index);
};

json LevelBuild::Stage(const json& j, std::size_t index) {
  std::string where = "stages[" + std::to_string(index) + "]";
  OnlyKeys(j, {"about", "question", "answers", "thirdAnswer", "rightAnswer", "specialCaseSelection", "rewardedAnswer", "idle", "intro",
               "success", "fail"},
           where);
  json st;
  int no = static_cast<int>(index) + 1;
  // The game only shows the first stage's idle scene; elsewhere it would be dead content.
  if (index > 0 && j.contains("idle")) Fail(At(where, "idle"), "only the first stage has an idle scene");
  st["pdIntroIdle"] = index == 0 ? AddScene(j, "idle", where, 0, false, true) : json(nullptr);
  st["pdIntro"] = AddScene(j, "intro", where, no, true, true);
  st["pdSuccess"] = AddScene(j, "success", where, no, true, true);
  st["pdFail"] = AddScene(j, "fail", where, no, true, true);
  st["questText"] = Text(j, "question", where, true);
  const json* answers = j.contains("answers") ? &j.at("answers") : nullptr;
  if (!answers || !answers->is_array() || answers->size() != 2 || !(*answers)[0].is_string() || !(*answers)[1].is_string())
    Fail(At(where, "answers"), "must be a list of two texts");
  st["answer1Text"] = (*answers)[0];
  st["answer2Text"] = (*answers)[1];
  st["isSpecialCaseSelection"] = j.value("specialCaseSelection", false);
  if (j.contains("specialCaseSelection") && !j.at("specialCaseSelection").is_boolean())
    Fail(At(where, "specialCaseSelection"), "must be true or false");
  st["hasThirdAnswer"] = j.contains("thirdAnswer");
  st["answer3Text"] = Text(j, "thirdAnswer", where, false);
  st["hasRewardedAnswer"] = j.contains("rewardedAnswer");
  st["pdRewardedAnswer"] = nullptr;
  st["rewardedAnswerText"] = "";
  st["rewardedAnswerSprite"] = nullptr;
  if (j.contains("rewardedAnswer")) {
    std::string rw = At(where, "rewardedAnswer");
    const json& r = j.at("rewardedAnswer");
    OnlyKeys(r, {"text", "sprite", "scene"}, rw);
    st["rewardedAnswerText"] = Text(r, "text", rw, true);
    if (r.contains("sprite")) {
      if (!r.at("sprite").is_string() || !sprites.count(r.at("sprite").get<std::string>()))
        Fail(At(rw, "sprite"), "must name a sprite of sprites.json");
      out.sprites.insert(r.at("sprite").get<std::string>());
      st["rewardedAnswerSprite"] = r.at("sprite");
    }
    if (!r.contains("scene")) Fail(At(rw, "scene"), "is missing");
    std::string name = LevelSourceCompiler::LevelAssetName(number) + " stage " + std::to_string(no) + " rewarded";
    out.assets.push_back({name, "template", CompileScene(r.at("scene"), name, At(rw, "scene"), true, sprites, out.sprites)});
    st["pdRewardedAnswer"] = name;
  }
  if (!j.contains("rightAnswer") || !j.at("rightAnswer").is_number_integer() || j.at("rightAnswer").get<long long>() < 0 ||
      j.at("rightAnswer").get<long long>() > 2)
    Fail(At(where, "rightAnswer"), "must be 0 (both right), 1 or 2");
  st["rightAnswer"] = j.at("rightAnswer").get<int>();
  return st;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SourceError{"-", "cannot be opened"};
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

SpriteTable ReadSprites(const std::filesystem::path& file, std::vector<PackFault>& faults) {
  SpriteTable table;
  try {
    json j = json::parse(ReadFile(file));
    if (!j.is_object()) throw SourceError{"-", "must hold an object of sprites by name"};
    for (auto& item : j.items()) {
      const std::string& name = item.key();
      const json& s = item.value();
      auto positive = [&](const char* key) { return s.contains(key) && s.at(key).is_number_integer() && s.at(key).get<long long>() > 0; };
      auto color = s.is_object() && s.contains("color") ? s.at("color") : json();
      bool colorOk = color.is_array() && color.size() == 4 &&
                     std::all_of(color.begin(), color.end(), [](const json& c) { return c.is_number() && c >= 0 && c <= 1; });
      if (!s.is_object() || !positive("width") || !positive("height") || !colorOk)
        faults.push_back({file.string(), name, "-", "a sprite needs width and height in pixels and color [r,g,b,a] in 0..1"});
      else
        table[name] = s;
    }
  } catch (const json::exception& e) {
    faults.push_back({file.string(), "-", "-", std::string("not valid JSON: ") + e.what()});
  } catch (const SourceError& e) {
    faults.push_back({file.string(), "-", e.field, e.what});
  }
  return table;
}

std::vector<std::filesystem::path> LevelFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());  // a stable order, whatever the file system lists
  return files;
}

}  // namespace

CompiledLevel LevelSourceCompiler::CompileLevel(const json& source, const SpriteTable& sprites) {
  OnlyKeys(source, {"level", "title", "about", "stages"}, "");
  if (!source.contains("level") || !source.at("level").is_number_integer() || source.at("level").get<long long>() < 1 ||
      source.at("level").get<long long>() > 1000000)
    Fail("level", "must be the level number (1 or more)");
  LevelBuild b{source.at("level").get<int>(), sprites, {}};
  b.out.number = b.number;
  if (!source.contains("stages") || !source.at("stages").is_array() || source.at("stages").empty())
    Fail("stages", "must be a list of at least one stage");
  json stages = json::array();
  for (std::size_t i = 0; i < source.at("stages").size(); ++i) stages.push_back(b.Stage(source.at("stages")[i], i));
  b.out.assets.push_back({LevelAssetName(b.number), "level", {{"stages", stages}}});
  return b.out;
}

LevelSources LevelSourceCompiler::CompileDirectory(const std::filesystem::path& dir, std::vector<PackFault>& faults) {
  LevelSources result;
  result.sprites = ReadSprites(dir / "sprites.json", faults);
  auto files = LevelFiles(dir / "levels");
  if (files.empty()) faults.push_back({(dir / "levels").string(), "-", "-", "holds no level sources (*.json)"});
  for (auto& file : files) {
    std::string asset = "-";
    try {
      json source = json::parse(ReadFile(file));
      if (source.is_object() && source.contains("level") && source.at("level").is_number_integer())
        asset = LevelAssetName(source.at("level").get<int>());
      CompiledLevel level = CompileLevel(source, result.sprites);
      level.sourceFile = file.string();
      if (auto it = result.levels.find(level.number); it != result.levels.end())
        throw SourceError{"level", "level " + std::to_string(level.number) + " is also written in " + it->second.sourceFile};
      result.levels.emplace(level.number, std::move(level));
    } catch (const json::exception& e) {
      faults.push_back({file.string(), asset, "-", std::string("not valid JSON: ") + e.what()});
    } catch (const SourceError& e) {
      faults.push_back({file.string(), asset, e.field, e.what});
    }
  }
  return result;
}

}  // namespace tools
