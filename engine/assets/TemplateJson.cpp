/*
 * Reads object templates from JSON and writes them back. The three entry points share ReadNode,
 * which recurses through the children and carries the depth and a `take` flag down to
 * ReadComponent. That flag decides whether component fields are moved out of the caller's
 * document. Only the shape is checked here, along with the naming rules that object paths rest on;
 * TemplateToJson writes the same shape, so its output can be read again.
 */
#include "engine/assets/TemplateJson.h"

#include <cfloat>

namespace engine {

namespace {

using nlohmann::json;

// Floats, because that is what the transform stores: a double beyond float range would turn into
// an infinity on the way in.
Vec3 ReadVec3(FieldReader& r, const char* key, Vec3 def) {
  // An absent key gives the caller's default; a key that is present must hold exactly three
  // numbers.
  if (!r.Has(key)) return def;
  auto v = r.Numbers<3>(key, -FLT_MAX, FLT_MAX);
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

Vec2 ReadVec2(FieldReader& r, const char* key, Vec2 def) {
  if (!r.Has(key)) return def;
  auto v = r.Numbers<2>(key, -FLT_MAX, FLT_MAX);
  return {static_cast<float>(v[0]), static_cast<float>(v[1])};
}

RectTransform ReadRect(FieldReader r) {
  RectTransform rect;
  // Each member is read with its own current value as the default, so absent members keep what
  // RectTransform starts with.
  rect.anchorMin = ReadVec2(r, "anchorMin", rect.anchorMin);
  rect.anchorMax = ReadVec2(r, "anchorMax", rect.anchorMax);
  rect.anchoredPosition = ReadVec2(r, "anchoredPosition", rect.anchoredPosition);
  rect.sizeDelta = ReadVec2(r, "sizeDelta", rect.sizeDelta);
  rect.pivot = ReadVec2(r, "pivot", rect.pivot);
  r.Finish();
  return rect;
}

// `take`: the fields are moved out of a document the caller owns (and reads no further).
ComponentSpec ReadComponent(FieldReader& r, bool take) {
  // Only the type is set here; `fields` starts as an empty object and stays so when the key is
  // absent.
  ComponentSpec c{r.Text("type")};
  if (c.type.empty()) r.Fail("type", "must not be empty");
  // The fields are the component type's own; ComponentRegistry::ValidateTemplate reads them.
  if (r.Has("fields")) {
    const JsonView fields = r.Require("fields");
    if (!fields.is_object()) r.Fail("fields", "must be an object");
    // Moving is possible only from a plain JSON tree. A view backed by a shared document has to
    // leave it untouched, so it goes through JsonValue::Of even when `take` is set. The const_cast
    // writes to the caller's own tree, which was handed over as an rvalue.
    if (take && !fields.document()) c.fields = std::move(const_cast<json&>(fields.json()));
    else c.fields = JsonValue::Of(fields);
  }
  return c;
}

// An empty name or one with '/' would break path lookup: "" already means the root, and "a/b"
// would read as two steps.
std::string ReadName(FieldReader& r) {
  std::string name = r.Text("name");
  if (name.empty()) r.Fail("name", "must not be empty");
  if (name.find('/') != std::string::npos) r.Fail("name", "must not hold '/', which separates the steps of an object path");
  return name;
}

ObjectTemplate ReadNode(FieldReader& r, int depth, bool take) {
  // The path of so deep an object is long; its start says where the chain begins.
  if (depth > kMaxTemplateDepth) throw FieldError(r.origin(), Excerpt(r.path(), 60), "objects nest deeper than " + std::to_string(kMaxTemplateDepth) + " levels");
  ObjectTemplate t;
  t.name = ReadName(r);
  t.active = r.Bool("active", true);
  t.transform.localPosition = ReadVec3(r, "position", t.transform.localPosition);
  t.transform.localEulerAngles = ReadVec3(r, "rotation", t.transform.localEulerAngles);
  t.transform.localScale = ReadVec3(r, "scale", t.transform.localScale);
  if (r.Has("rect")) t.rect = ReadRect(r.Object("rect"));
  t.components.reserve(r.CountOf("components"));
  t.children.reserve(r.CountOf("children"));
  if (r.Has("components")) r.Objects("components", [&](FieldReader& c, std::size_t) { t.components.push_back(ReadComponent(c, take)); });
  if (r.Has("children"))
    r.Objects("children", [&](FieldReader& c, std::size_t) {
      // The child is read whole before its name is compared, so a fault deeper inside it is
      // reported ahead of a clash of names.
      ObjectTemplate child = ReadNode(c, depth + 1, take);
      // A path steps by name, so two siblings of one name would leave the second out of reach.
      for (std::size_t k = 0; k < t.children.size(); ++k)
        if (t.children[k].name == child.name)
          c.Fail("name", "'" + Excerpt(child.name) + "' is also the name of children[" + std::to_string(k) +
                             "]; siblings need names of their own so that a path names one object");
      t.children.push_back(std::move(child));
    });
  r.Finish();
  return t;
}

// Floats widen to double without loss, so the cast back in ReadVec3 gives the same value.
json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json Vec(Vec2 v) { return json::array({v.x, v.y}); }

}  // namespace

ObjectTemplate TemplateFromJson(const json& j, const std::string& origin) { return TemplateFromView(j, origin); }

ObjectTemplate TemplateFromView(JsonView j, const std::string& origin) {
  FieldReader r(j, origin);
  // `take` is false because the view may belong to a document that others still read.
  return ReadNode(r, 1, false);
}

// Fields are moved out one component at a time, so when a later part throws, `j` has already lost
// the fields read before it.
ObjectTemplate TemplateFromJson(json&& j, const std::string& origin) {
  FieldReader r(j, origin);
  return ReadNode(r, 1, true);
}

json TemplateToJson(const ObjectTemplate& t) {
  json j = json::object();
  j["name"] = t.name;
  j["active"] = t.active;
  j["position"] = Vec(t.transform.localPosition);
  j["rotation"] = Vec(t.transform.localEulerAngles);
  j["scale"] = Vec(t.transform.localScale);
  // Written only when set, because the reader turns the mere presence of "rect" into a layout
  // rectangle.
  if (t.rect) {
    j["rect"] = {{"anchorMin", Vec(t.rect->anchorMin)},
                 {"anchorMax", Vec(t.rect->anchorMax)},
                 {"anchoredPosition", Vec(t.rect->anchoredPosition)},
                 {"sizeDelta", Vec(t.rect->sizeDelta)},
                 {"pivot", Vec(t.rect->pivot)}};
  }
  // Components and children are written even when empty; the reader takes an empty list and an
  // absent one alike.
  json components = json::array();
  for (auto& c : t.components) components.push_back({{"type", c.type}, {"fields", c.fields.json()}});
  j["components"] = std::move(components);
  json children = json::array();
  for (auto& c : t.children) children.push_back(TemplateToJson(c));
  j["children"] = std::move(children);
  return j;
}

}  // namespace engine
