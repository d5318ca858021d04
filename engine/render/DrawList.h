#pragma once
// DrawList: what the screen shows at one moment, flat and back to front. The scene view builds it;
// a renderer draws it and input hit-tests it, and neither needs anything else of the scene.
//
// Contract:
// - One item per drawable of the objects active in the hierarchy: each enabled image, text label
//   or other graphic, and each enabled skinned mesh renderer that has a mesh. Inactive objects and
//   disabled components have no item.
// - Items are in draw order, which is hierarchy order: an object before its children, children in
//   order, an object's components in the order they were added. A later item covers an earlier one.
// - `alpha` is the item's effective opacity: its colour's alpha times the alphas of every opacity
//   group on its object and above. An item with alpha 0 is still listed (it still takes taps).
// - The hit facts are those of the object at build time: whether it takes rays, whether a group
//   at or above lets rays through, the widget a tap on it reaches and whether that widget and all
//   of its groups are interactable. Opacity groups apply whether or not their component is enabled.
// - Items point at their object and component to name them; a list describes the scene when it
//   was built and is not kept across frames (objects may be destroyed in the next one).
#include <string>
#include <variant>
#include <vector>

#include "engine/assets/SkinnedMesh.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Math.h"
#include "engine/render/Matrix4.h"

namespace engine {

class Component;
class GameObject;
class Selectable;

// How an image shows a share of itself. Image fills horizontally; the other two methods are
// there for the gauges that will ask for them.
enum class FillMethod { Horizontal, Vertical, Radial360 };

struct ImageDraw {
  SpriteRef sprite;  // none: a plain rectangle of the item's colour
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool fillFromEnd = false;  // horizontal: from the right edge
};

struct TextDraw {
  std::string text;
  float fontSize = 0;
};

struct MeshDraw {
  MeshRef mesh;
  // The skinning matrix of each bone of the renderer, in the renderer's bone order (the order the
  // mesh's bone weights index): from the mesh's own space to the renderer object's space, that is
  // (renderer local-to-world)^-1 x (bone local-to-world) x (the mesh's bind pose of that bone).
  // The identity where a bone slot is empty or its bone gone, so such a slot moves nothing. A
  // vertex is the weighted sum of its bones' matrices applied to it; its x and y are offsets from
  // the centre of the item's rectangle.
  std::vector<Matrix4> bones;
  // The renderer's picture, drawn across the triangles by the mesh's uv (one per vertex, (0, 0) the
  // picture's lower left corner); none, or a mesh without uv: the mesh's flat colour.
  SpriteRef picture;
};

// A graphic of a kind the view does not know how to draw; it still takes taps.
struct PlainDraw {};

struct HitFacts {
  bool raycastTarget = false;       // the graphic takes taps
  bool blocksRaycasts = true;       // false under a group that lets taps through
  Selectable* receiver = nullptr;   // the nearest button or toggle at or above the object
  bool interactable = false;        // the receiver is interactable and enabled, and so is every group at or above it
};

struct DrawItem {
  GameObject* object = nullptr;
  Component* source = nullptr;  // the image, label or mesh renderer the item comes from
  Rect rect;                    // on screen, parents' layouts resolved
  Color color;                  // the graphic's tint as set (a mesh's own colour)
  float alpha = 1;              // effective opacity, see above
  std::variant<PlainDraw, ImageDraw, TextDraw, MeshDraw> content;
  HitFacts hit;
};

struct DrawList {
  std::vector<DrawItem> items;

  // The top-most item that takes a tap at the point: searched front to back, the first one that
  // is a ray target, not under a group that lets rays through, and whose rectangle holds the point.
  const DrawItem* TopmostAt(Vec2 point) const {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (it->hit.raycastTarget && it->hit.blocksRaycasts && it->rect.Contains(point)) return &*it;
    return nullptr;
  }
};

}  // namespace engine
