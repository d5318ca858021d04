#pragma once
// Tap input: a screen point is hit-tested against the scene view's draw list, front to back, to
// the top-most graphic under it (the last one drawn in hierarchy order), then handed to the nearest
// button or toggle at or above that graphic. Opacity groups with blocksRaycasts false let taps pass
// through; a covered, inactive or non-interactable widget does not get the tap. Each tap builds the
// list afresh, so it sees the scene as it is. Tests, the headless driver and the window tap through
// this same path (by name = at the centre of the object's rectangle, where it is drawn). While the
// world's input blocker gives a reason (World::SetInputBlocker), no tap reaches anything.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

namespace engine {

class GameObject;
class Selectable;
class World;

struct TapResult {
  GameObject* hit = nullptr;        // the graphic that took the ray, if any
  Selectable* receiver = nullptr;   // the widget that handled it, if any
  bool clicked = false;             // the receiver was interactable and was clicked
  std::string error;                // why nothing was clicked, for the driver's error lines
};

class Input {
 public:
  static TapResult Tap(World& world, Vec2 screenPoint);
  // What a tap at the point would reach, without clicking: `clicked` stays false and `error` is
  // empty when a tap there would click `receiver`.
  static TapResult Reach(World& world, Vec2 screenPoint);
  // Every active object with a button or toggle that a tap at its centre would click, in
  // hierarchy order: what a tap by name can reach right now.
  static std::vector<GameObject*> Tappable(World& world);
  // Taps the centre of the first active object with this name (or a/b/c path).
  // It must be the only one: when several active objects match, nothing is tapped and `error` says so.
  static TapResult TapObject(World& world, std::string_view nameOrPath);
  static GameObject* Raycast(World& world, Vec2 screenPoint);
};

}  // namespace engine
