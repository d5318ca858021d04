#include "engine/assets/TemplateJson.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace engine {

namespace {

using nlohmann::json;

// Where an error happened: the caller's prefix plus the path inside the template.
struct Place {
  const std::string& where;
  std::string path;
  std::string Describe() const { return path.empty() ? where : where + " " + path; }
  [[noreturn]] void Fail(const std::string& what) const { throw ContentError(Describe() + ": " + what); }
  Place Sub(const std::string& step) const { return {where, path.empty() ? step : path + "." + step}; }
  Place Index(size_t i) const { return {where, path + "[" + std::to_string(i) + "]"}; }
};

void RefuseUnknownKeys(const json& j, std::initializer_list<const char*> known, const Place& at) {
  for (auto& [key, value] : j.items()) {
    bool ok = false;
    for (const char* k : known) ok = ok || key == k;
    if (!ok) at.Fail("unknown field '" + key + "'");
  }
}

// Floats, because that is what the transform stores: a double beyond float range would turn into
// an infinity on the way in.
float Finite(const json& v, const Place& at, const std::string& what) {
  if (!v.is_number()) at.Fail(what + " must hold numbers");
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) at.Fail(what + " must hold finite numbers");
  return static_cast<float>(d);
}

Vec3 ReadVec3(const json& j, const char* key, Vec3 def, const Place& at) {
  if (!j.contains(key)) return def;
  auto& v = j.at(key);
  std::string what = std::string("'") + key + "'";
  if (!v.is_array() || v.size() != 3) at.Fail(what + " must be [x, y, z]");
  return {Finite(v[0], at, what), Finite(v[1], at, what), Finite(v[2], at, what)};
}

Vec2 ReadVec2(const json& j, const char* key, Vec2 def, const Place& at) {
  if (!j.contains(key)) return def;
  auto& v = j.at(key);
  std::string what = std::string("'") + key + "'";
  if (!v.is_array() || v.size() != 2) at.Fail(what + " must be [x, y]");
  return {Finite(v[0], at, what), Finite(v[1], at, what)};
}

RectTransform ReadRect(const json& j, const Place& at) {
  if (!j.is_object()) at.Fail("must be an object");
  RefuseUnknownKeys(j, {"anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot"}, at);
  RectTransform r;
  r.anchorMin = ReadVec2(j, "anchorMin", r.anchorMin, at);
  r.anchorMax = ReadVec2(j, "anchorMax", r.anchorMax, at);
  r.anchoredPosition = ReadVec2(j, "anchoredPosition", r.anchoredPosition, at);
  r.sizeDelta = ReadVec2(j, "sizeDelta", r.sizeDelta, at);
  r.pivot = ReadVec2(j, "pivot", r.pivot, at);
  return r;
}

ComponentSpec ReadComponent(const json& j, const Place& at) {
  if (!j.is_object()) at.Fail("must be an object");
  RefuseUnknownKeys(j, {"type", "fields"}, at);
  if (!j.contains("type")) at.Fail("'type' is missing");
  if (!j.at("type").is_string() || j.at("type").get_ref<const std::string&>().empty()) at.Fail("'type' must be a non-empty text");
  ComponentSpec c{j.at("type").get<std::string>()};
  if (j.contains("fields")) {
    if (!j.at("fields").is_object()) at.Fail("'fields' must be an object");
    c.fields = j.at("fields");
  }
  return c;
}

const json& List(const json& j, const char* key, const Place& at) {
  static const json kEmpty = json::array();
  if (!j.contains(key)) return kEmpty;
  if (!j.at(key).is_array()) at.Fail(std::string("'") + key + "' must be a list");
  return j.at(key);
}

ObjectTemplate ReadNode(const json& j, const Place& at, int depth) {
  if (depth > kMaxTemplateDepth) at.Fail("objects nest deeper than " + std::to_string(kMaxTemplateDepth) + " levels");
  if (!j.is_object()) at.Fail("must be an object");
  RefuseUnknownKeys(j, {"name", "active", "position", "rotation", "scale", "rect", "components", "children"}, at);
  ObjectTemplate t;
  if (!j.contains("name")) at.Fail("'name' is missing");
  if (!j.at("name").is_string()) at.Fail("'name' must be a text");
  t.name = j.at("name").get<std::string>();
  if (j.contains("active")) {
    if (!j.at("active").is_boolean()) at.Fail("'active' must be true or false");
    t.active = j.at("active").get<bool>();
  }
  t.transform.localPosition = ReadVec3(j, "position", t.transform.localPosition, at);
  t.transform.localEulerAngles = ReadVec3(j, "rotation", t.transform.localEulerAngles, at);
  t.transform.localScale = ReadVec3(j, "scale", t.transform.localScale, at);
  if (j.contains("rect")) t.rect = ReadRect(j.at("rect"), at.Sub("rect"));
  auto& components = List(j, "components", at);
  for (size_t i = 0; i < components.size(); ++i) t.components.push_back(ReadComponent(components[i], at.Sub("components").Index(i)));
  auto& children = List(j, "children", at);
  for (size_t i = 0; i < children.size(); ++i) t.children.push_back(ReadNode(children[i], at.Sub("children").Index(i), depth + 1));
  return t;
}

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json Vec(Vec2 v) { return json::array({v.x, v.y}); }

}  // namespace

ObjectTemplate TemplateFromJson(const json& j, const std::string& where) { return ReadNode(j, Place{where, ""}, 1); }

json TemplateToJson(const ObjectTemplate& t) {
  json j = json::object();
  j["name"] = t.name;
  j["active"] = t.active;
  j["position"] = Vec(t.transform.localPosition);
  j["rotation"] = Vec(t.transform.localEulerAngles);
  j["scale"] = Vec(t.transform.localScale);
  if (t.rect) {
    j["rect"] = {{"anchorMin", Vec(t.rect->anchorMin)},
                 {"anchorMax", Vec(t.rect->anchorMax)},
                 {"anchoredPosition", Vec(t.rect->anchoredPosition)},
                 {"sizeDelta", Vec(t.rect->sizeDelta)},
                 {"pivot", Vec(t.rect->pivot)}};
  }
  json components = json::array();
  for (auto& c : t.components) components.push_back({{"type", c.type}, {"fields", c.fields}});
  j["components"] = std::move(components);
  json children = json::array();
  for (auto& c : t.children) children.push_back(TemplateToJson(c));
  j["children"] = std::move(children);
  return j;
}

}  // namespace engine
