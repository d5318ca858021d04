#include "engine/render/Input.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

bool GroupsBlock(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    for (auto* g : p->GetComponents<CanvasGroup>())
      if (!g->blocksRaycasts) return false;
  return true;
}

bool TakesRays(const GameObject& o, Vec2 point) {
  bool target = false;
  for (auto* g : o.GetComponents<Graphic>())
    if (g->raycastTarget && g->enabled()) target = true;
  return target && o.ScreenRect().Contains(point) && GroupsBlock(o);
}

}  // namespace

GameObject* Input::Raycast(World& world, Vec2 point) {
  GameObject* top = nullptr;
  for (auto& root : world.roots())
    root->Visit(false, [&](const GameObject& o) {
      if (TakesRays(o, point)) top = const_cast<GameObject*>(&o);
      return true;
    });
  return top;
}

TapResult Input::Tap(World& world, Vec2 point) {
  TapResult r = Reach(world, point);
  if (!r.error.empty()) return r;
  r.clicked = true;
  r.receiver->Click();
  return r;
}

TapResult Input::Reach(World& world, Vec2 point) {
  TapResult r;
  r.hit = Raycast(world, point);
  if (!r.hit) {
    r.error = "nothing to tap there";
    return r;
  }
  r.receiver = r.hit->GetComponentInParent<Selectable>();
  if (!r.receiver) {
    r.error = "tap taken by " + r.hit->Path() + ", which has no button";
    return r;
  }
  if (!r.receiver->IsInteractable()) {
    r.error = r.receiver->gameObject().Path() + " is not interactable";
  }
  return r;
}

std::vector<GameObject*> Input::Tappable(World& world) {
  std::vector<GameObject*> found;
  for (auto& root : world.roots())
    root->Visit(false, [&](const GameObject& o) {
      auto* own = o.GetComponent<Selectable>();
      if (!own) return true;
      TapResult r = Reach(world, o.ScreenRect().Center());
      if (r.error.empty() && r.receiver == own) found.push_back(const_cast<GameObject*>(&o));
      return true;
    });
  return found;
}

TapResult Input::TapObject(World& world, std::string_view nameOrPath) {
  GameObject* o = world.FindObject(nameOrPath);
  if (!o) {
    TapResult r;
    r.error = "no active object named " + std::string(nameOrPath);
    return r;
  }
  TapResult r = Tap(world, o->ScreenRect().Center());
  bool inside = false;
  for (const GameObject* p = r.hit; p && !inside; p = p->parent()) inside = p == o;
  // The tap did whatever a finger there would do; say so when it landed on something else.
  if (r.hit && !inside) r.error = std::string(nameOrPath) + " is covered by " + r.hit->Path();
  return r;
}

}  // namespace engine
