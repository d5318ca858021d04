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
// - `rect` is the laid-out rectangle, the one a tap by name aims at. `transform` maps it to where it
//   is drawn: the identity unless the object or a parent is rotated about z (about its pivot). Hit
//   tests take the point back through it, so a turned item takes taps where it is drawn.
// - A mesh below the parent of an active, enabled camera (engine/scene/Camera.h; its siblings and
//   what is below them, the camera's own subtree excepted) is seen through that camera: its item
//   carries the camera's projection. A camera deeper down takes over below its own parent.
// - Rectangles are in screen pixels and font sizes in pixels: a LayoutUnit (engine/scene/LayoutUnit.h)
//   on an object or above it scales its offsets, sizes and font sizes.
// - Items point at their object and component to name them; a list describes the scene when it
//   was built and is not kept across frames (objects may be destroyed in the next one).
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/assets/SkinnedMesh.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Math.h"
#include "engine/render/Affine2.h"
#include "engine/render/Matrix4.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

class Component;
class GameObject;
class Selectable;

struct ImageDraw {
  SpriteRef sprite;  // none: a plain rectangle of the item's colour
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool fillFromEnd = false;  // from the right edge, from the top edge, or anticlockwise
};

struct TextDraw {
  std::string text;
  float fontSize = 0;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bold = false;
  // An edge in another colour round the letters (engine/ui/Outline.h), `outlineWidth` pixels wide;
  // none at width 0.
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;
};

// How a camera shows a mesh: its points into the camera's space (it looks down its +z axis, +y
// up), then in perspective onto the screen, `focal` screen units from the eye; points nearer than
// `nearPlane` (or behind the eye) are not shown.
struct MeshProjection {
  Matrix4 toCamera;  // from the renderer object's space (where the skinned vertices are) to the camera's
  float focal = 1;
  Vec2 centre;  // where the camera's axis meets the screen
  float nearPlane = 0.3f;

  // The screen point of a skinned vertex; nothing in front of the near plane.
  std::optional<Vec2> Project(Vec3 point) const {
    const Vec3 v = toCamera.MultiplyPoint(point);
    if (!(v.z >= nearPlane)) return std::nullopt;
    return Vec2{centre.x + v.x * focal / v.z, centre.y + v.y * focal / v.z};
  }
};

struct MeshDraw {
  MeshRef mesh;
  // The skinning matrix of each bone of the renderer, in the renderer's bone order (the order the
  // mesh's bone weights index): from the mesh's own space to the renderer object's space, that is
  // (renderer local-to-world)^-1 x (bone local-to-world) x (the mesh's bind pose of that bone).
  // The identity where a bone slot is empty or its bone gone, so such a slot moves nothing. A
  // vertex is the weighted sum of its bones' matrices applied to it. Seen through a camera that
  // point is projected; otherwise its x and y are offsets from the centre of the item's rectangle,
  // then `transform` applies as for any item.
  std::vector<Matrix4> bones;
  // The renderer's picture, drawn across the triangles by the mesh's uv (one per vertex, (0, 0) the
  // picture's lower left corner); none, or a mesh without uv: the mesh's flat colour.
  SpriteRef picture;
  std::optional<MeshProjection> projection;
  float unit = 1;  // screen pixels per mesh unit when no camera sees it (engine/scene/LayoutUnit.h)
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
  Affine2 transform;            // from the laid-out rectangle to where it is drawn (see above)
  Color color;                  // the graphic's tint as set (a mesh's own colour)
  float alpha = 1;              // effective opacity, see above
  std::variant<PlainDraw, ImageDraw, TextDraw, MeshDraw> content;
  HitFacts hit;
  // On screen, the only part that shows under a mask at or above the object (engine/ui/RectMask.h).
  std::optional<Rect> clip;

  // The screen point lies on the item as drawn.
  bool Covers(Vec2 point) const {
    if (clip && !clip->Contains(point)) return false;
    return rect.Contains(transform.IsIdentity() ? point : transform.Inverse().Apply(point));
  }
  // Where the centre of the laid-out rectangle is drawn.
  Vec2 DrawnCenter() const { return transform.Apply(rect.Center()); }
};

struct DrawList {
  std::vector<DrawItem> items;

  // The top-most item that takes a tap at the point: searched front to back, the first one that
  // is a ray target, not under a group that lets rays through, and whose rectangle holds the point.
  const DrawItem* TopmostAt(Vec2 point) const {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (it->hit.raycastTarget && it->hit.blocksRaycasts && it->Covers(point)) return &*it;
    return nullptr;
  }
};

}  // namespace engine
