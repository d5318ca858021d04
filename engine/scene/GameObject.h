#pragma once
// GameObject: a node of the scene tree. It owns its children and its components; the world owns the
// roots. Objects are created through World::CreateObject (or by instantiating a template) and
// destroyed through World::Destroy, which takes effect at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/base/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {

class World;

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Activating runs Awake (first time) and OnEnable of the subtree's components; deactivating runs
  // OnDisable and stops their routines.
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t i) const { return children_[i].get(); }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // A child path "a/b/c" below this object; nullptr when any step is missing.
  GameObject* Find(std::string_view path) const;
  // Path from the root, "root/child/leaf".
  std::string Path() const;

  Transform transform;
  RectTransform rect;
  // The rectangle of this object on screen (parents' layouts resolved; screen for roots).
  Rect ScreenRect() const;

  World& world() const { return *world_; }
  bool IsDestroyRequested() const { return destroyRequested_; }
  // Its OnDisable/OnDestroy have run (or are running); it is about to be freed.
  bool IsTornDown() const { return tornDown_; }
  Ref<GameObject> ref() { return Ref<GameObject>(this, life_); }
  const LifeToken& life() const { return life_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Visit(includeInactive, [&](const GameObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    Visit(includeInactive, [&](const GameObject& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Pre-order walk; fn returns false to stop. Inactive subtrees are skipped unless includeInactive.
  template <class Fn>
  bool Visit(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy()) return true;
    if (!fn(*this)) return false;
    for (auto& c : children_)
      if (!c->Visit(includeInactive, fn)) return false;
    return true;
  }

 private:
  friend class World;
  GameObject(World& world, std::string name, bool active) : name_(std::move(name)), active_(active), world_(&world) {}
  void Attach(std::unique_ptr<Component> component);

  std::string name_;
  bool active_ = true;
  bool destroyRequested_ = false;
  bool tornDown_ = false;
  bool persistent_ = false;
  World* world_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  LifeToken life_ = std::make_shared<const bool>(true);
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
