#pragma once
// Scene templates: a description of an object tree with its placements and components, built into
// the world by Instantiate. Components are made through ComponentRegistry from a type name and JSON
// fields, so content (data) can only create the component types the code registered.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/ContentError.h"
#include "engine/base/JsonView.h"
#include "engine/assets/SkinnedMesh.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/Transform.h"

namespace engine {

class FieldReader;

class GameObject;
class World;

struct ComponentSpec {
  std::string type;
  // An object. A template read from a pack keeps a view of the pack's document here (which it
  // shares), not a tree of its own.
  JsonValue fields = nlohmann::json::object();
};

struct ObjectTemplate {
  std::string name;
  bool active = true;
  Transform transform;
  std::optional<RectTransform> rect;
  std::vector<ComponentSpec> components;
  std::vector<ObjectTemplate> children;
};
using TemplateRef = std::shared_ptr<const ObjectTemplate>;

// What a component factory may look up while building an instance.
struct InstanceContext {
  GameObject* root = nullptr;
  std::function<SpriteRef(const std::string&)> findSprite;
  std::function<MeshRef(const std::string&)> findMesh;
  // An object of the instance by path from the instance root ("" is the root itself).
  GameObject* Resolve(const std::string& path) const;
  // Runs `then` once every component of the instance exists (before any of them wakes), for a
  // field that refers to a component of another object of the instance.
  void AfterComponents(std::function<void()> then) const { deferred.push_back(std::move(then)); }
  mutable std::vector<std::function<void()>> deferred;
};

class ComponentRegistry {
 public:
  using Build = std::function<void(GameObject&, JsonView fields, const InstanceContext&)>;
  // Checks fields without building; throws FieldError naming the field by its path inside `fields`
  // (any other exception is taken as a fault of the fields as a whole). `paths` lists the object
  // paths of the template ("" for its root), so references can be checked.
  using Validate = std::function<void(JsonView fields, const std::vector<std::string>& paths)>;

  static void Register(const std::string& type, Build build, Validate validate = {});
  static bool Has(const std::string& type);
  // Throws FieldError for unknown types or bad fields: origin "template '<root name>'", field the
  // path in the template's JSON form ("children[0].components[1].fields.sprite").
  static void ValidateTemplate(const ObjectTemplate& t);
  // Builds the tree under parent (nullptr: a root), keeping the template's local placement, then
  // creates its components (Awake, OnEnable) as a scene load does. Never throws: a template that
  // fails validation should not reach here; unknown components are skipped.
  static GameObject* Instantiate(World& world, const ObjectTemplate& t, GameObject* parent,
                                 std::function<SpriteRef(const std::string&)> findSprite = {},
                                 std::function<MeshRef(const std::string&)> findMesh = {});

 private:
  struct Entry {
    Build build;
    Validate validate;
  };
  static std::map<std::string, Entry>& Table();
};

// A component field naming an object of its template by path ("" is the root): none when the field
// is left out; with `paths` (the template's object paths, as a Validate receives them) a path the
// template lacks is refused, naming the field.
std::optional<std::string> ReadObjectPath(FieldReader& fields, const std::string& key, const std::vector<std::string>* paths);

}  // namespace engine
