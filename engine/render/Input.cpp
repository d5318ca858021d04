#include "engine/render/Input.h"

#include <optional>

#include "engine/render/SceneView.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

TapResult ReachIn(const DrawList& list, Vec2 point) {
  TapResult r;
  const DrawItem* top = list.TopmostAt(point);
  if (!top) {
    r.error = "nothing to tap there";
    return r;
  }
  r.hit = top->object;
  r.receiver = top->hit.receiver;
  if (!r.receiver) {
    r.error = "tap taken by " + r.hit->Path() + ", which has no button";
    return r;
  }
  if (!top->hit.interactable) r.error = r.receiver->gameObject().Path() + " is not interactable";
  return r;
}

// Where a tap by name aims: the drawn centre of the object's rectangle. An object drawn by none of
// its own items is where its layout puts it.
Vec2 AimAt(const DrawList& list, const GameObject& object) {
  for (const DrawItem& item : list.items)
    if (item.object == &object) return item.DrawnCenter();
  return object.ScreenRect().Center();
}

TapResult Click(TapResult r) {
  if (!r.error.empty()) return r;
  r.clicked = true;
  r.receiver->Click();
  return r;
}

// What a tap gets while the world's input blocker gives a reason; nothing when taps go through.
std::optional<TapResult> Blocked(const World& world) {
  std::string reason = world.InputBlockedBecause();
  if (reason.empty()) return std::nullopt;
  TapResult r;
  r.error = "taps are blocked: " + reason;
  return r;
}

}  // namespace

GameObject* Input::Raycast(World& world, Vec2 point) {
  DrawList list = SceneView(world).Build();
  const DrawItem* top = list.TopmostAt(point);
  return top ? top->object : nullptr;
}

TapResult Input::Tap(World& world, Vec2 point) {
  world.NoteTap();
  return Click(Reach(world, point));
}

TapResult Input::Reach(World& world, Vec2 point) {
  if (auto blocked = Blocked(world)) return *blocked;
  return ReachIn(SceneView(world).Build(), point);
}

std::vector<GameObject*> Input::Tappable(World& world) {
  if (!world.InputBlockedBecause().empty()) return {};
  const DrawList list = SceneView(world).Build();  // one view for all the widgets
  std::vector<GameObject*> found;
  for (auto& root : world.roots())
    root->Visit(false, [&](const GameObject& o) {
      auto* own = o.GetComponent<Selectable>();
      if (!own) return true;
      TapResult r = ReachIn(list, AimAt(list, o));
      if (r.error.empty() && r.receiver == own) found.push_back(const_cast<GameObject*>(&o));
      return true;
    });
  return found;
}

TapResult Input::TapObject(World& world, std::string_view nameOrPath) {
  std::string ambiguity;
  GameObject* o = world.FindUnique(nameOrPath, false, &ambiguity);
  if (!o) {
    TapResult r;
    r.error = ambiguity.empty() ? "no active object named " + std::string(nameOrPath) : ambiguity;
    return r;
  }
  world.NoteTap();  // a finger on the screen, whatever it reaches
  if (auto blocked = Blocked(world)) return *blocked;
  const DrawList list = SceneView(world).Build();
  TapResult r = Click(ReachIn(list, AimAt(list, *o)));
  bool inside = false;
  for (const GameObject* p = r.hit; p && !inside; p = p->parent()) inside = p == o;
  // The tap did whatever a finger there would do; say so when it landed on something else.
  if (r.hit && !inside) r.error = std::string(nameOrPath) + " is covered by " + r.hit->Path();
  return r;
}

}  // namespace engine
