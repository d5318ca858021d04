/*
 * Answers questions about the scene tree by walking parent and child links on each call, with
 * nothing cached. A change of activity or a new component is recorded here first, then passed to
 * the world. Lifecycle callbacks may therefore run before the call returns.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/LayoutUnit.h"
#include "engine/scene/World.h"

namespace engine {

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  // Set before the world is told: Awaken skips objects that do not yet read as active.
  active_ = active;
  if (!parentActive) return;  // the hierarchy state does not change
  if (active)
    world_->Activate(*this);
  else
    world_->Deactivate(*this);
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  // An empty path gives this object, so "a/" finds the same child as "a".
  while (!path.empty() && at) {
    auto slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto& c : at->children_)
      if (c->name_ == step) {
        next = c.get();
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

Rect GameObject::ScreenRect() const {
  Rect parentRect = parent_ ? parent_->ScreenRect() : world_->screen();
  // The parent's rectangle is already in pixels; the unit scales only this object's own offsets
  // and size.
  return ResolveInUnits(rect, parentRect, transform.localScale, PixelsPerUnitAt(*this));
}

float PixelsPerUnitAt(const GameObject& object) {
  // A unit of zero or less is passed over and the search continues upward.
  for (const GameObject* o = &object; o; o = o->parent())
    if (const LayoutUnit* unit = o->GetComponent<LayoutUnit>(); unit && unit->pixelsPerUnit > 0) return unit->pixelsPerUnit;
  return 1;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Owner and list entry must precede OnAttached, which may run Awake at once.
  c.object_ = this;
  components_.push_back(std::move(component));
  world_->OnAttached(c);
}

}  // namespace engine
