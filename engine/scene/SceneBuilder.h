#pragma once
// SceneBuilder: builds a scene in code, one object at a time (name, parent, layout rectangle,
// anchors, active flag, components), and refuses any name that would make a name or path lookup
// ambiguous.
//
// The naming rule, which is what keeps World::FindObject and the driver's `tap NAME` / `dump NAME`
// from ever having to guess:
//   - A name is not empty and holds no '/' (paths use it to separate names).
//   - By default a name is scene-wide: no other object of the scene bears it, anywhere, whether
//     scene-wide or a part (below). Such an object is reached by its bare name.
//   - An object marked Element() is one element of a repeated group (`buttonLevels3`; the element
//     itself follows the rule of where it stands). The objects below it are its parts: a part's
//     name is unique within its element (across the element's whole subtree, not only among
//     siblings) and is never a scene-wide name, but the same part name may recur in other
//     elements. A part is reached by a path from its element (`buttonSkinChanges3/priceParent`);
//     its bare name may be ambiguous on purpose. An element inside an element is a part of the
//     outer one and holds parts of its own.
// So every object has one path that reaches it alone, starting from a scene-wide name.
//
// A refused name throws SceneBuildError before the object exists, with the name, where it was to
// go and the path of the object that already holds it:
//   duplicate name 'btnRetry' under 'canvas/downloadPanel' (already at 'canvas/btnRetry')
// The builder checks what it builds against itself and against the objects the world held when it
// began (those kept across scene loads count as scene-wide); objects made past it (content
// instances, World::CreateObject) are not checked; World::DuplicateNames finds those. Use one
// builder for the whole of a scene.
//
// A builder keeps a World::BuildScope open for its lifetime: components wake (Awake, OnEnable) once
// the outermost scope closes, parents first, so the order of the calls on one object (active flag,
// components) does not matter and components may find one another on creation. Main thread only.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

struct SceneBuildError : std::logic_error {
  using std::logic_error::logic_error;
};

class SceneBuilder;

// One object being built; every call returns the builder again, so a whole object reads as one line.
class ObjectBuilder {
 public:
  ObjectBuilder& Rect(const RectTransform& rect);
  ObjectBuilder& Fill();  // stretched over the parent's rectangle
  ObjectBuilder& Anchors(Vec2 min, Vec2 max);
  // The pivot's offset from the anchors and the size beyond their span.
  ObjectBuilder& Box(Vec2 anchoredPosition, Vec2 size);
  ObjectBuilder& Pivot(Vec2 pivot);
  ObjectBuilder& Active(bool active);
  // Marks this object as an element of a repeated group: the objects built below it are its parts.
  // Throws SceneBuildError once it has children, whose names were checked under the other rule.
  ObjectBuilder& Element();

  template <class T, class... A>
  T* Add(A&&... args) {
    return object_->AddComponent<T>(std::forward<A>(args)...);
  }
  template <class T>
  ObjectBuilder& With() {
    Add<T>();
    return *this;
  }
  // Adds a T and hands it to `setup` (a callable taking T&).
  template <class T, class Setup>
  ObjectBuilder& With(Setup&& setup) {
    std::forward<Setup>(setup)(*Add<T>());
    return *this;
  }

  GameObject* object() const { return object_; }
  operator GameObject*() const { return object_; }

 private:
  friend class SceneBuilder;
  ObjectBuilder(SceneBuilder& builder, GameObject* object) : builder_(&builder), object_(object) {}
  SceneBuilder* builder_;
  GameObject* object_;
};

class SceneBuilder {
 public:
  explicit SceneBuilder(World& world);
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // Creates an active object as the last child of `parent` (nullptr: the last root of the scene);
  // throws SceneBuildError for a name the rule above refuses.
  ObjectBuilder Object(std::string name, GameObject* parent = nullptr);

  // The name of element `index` of an array field: "buttonLevels" and 3 give "buttonLevels3".
  static std::string Indexed(std::string_view field, std::size_t index);

  World& world() const { return world_; }

 private:
  friend class ObjectBuilder;
  // Names and the path of the first object that took each.
  using Names = std::map<std::string, std::string, std::less<>>;
  void Claim(const std::string& name, const GameObject* parent) const;
  const GameObject* ElementAt(const GameObject* object) const;
  void MarkElement(GameObject& object);

  World& world_;
  World::BuildScope scope_;
  Names sceneWide_;
  Names parts_;                                       // every part name, whichever element holds it
  struct Element {
    Ref<GameObject> object;  // an element freed during the build no longer holds names
    Names parts;
  };
  std::map<const GameObject*, Element> elements_;
};

}  // namespace engine
