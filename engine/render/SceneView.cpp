#include "engine/render/SceneView.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "engine/assets/SkinnedMesh.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayoutUnit.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// What an object hands down to its children: the walk's state at that object.
struct Inherited {
  Rect rect;
  Affine2 transform;  // rotations about z at and above
  const MeshProjection* projection = nullptr;  // the camera that sees the meshes here
  float alpha = 1;
  bool blocksRaycasts = true;
  bool groupsInteractable = true;
  Selectable* receiver = nullptr;
  bool receiverInteractable = false;
  float unit = 1;  // pixels per layout unit here
  std::optional<Rect> clip;  // what the masks at and above let show
};

// The screen box a laid-out rectangle spans once turned.
Rect OnScreen(const Rect& r, const Affine2& transform) {
  if (transform.IsIdentity()) return r;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y + r.height}}) {
    const Vec2 p = transform.Apply(corner);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The part two rectangles share (an empty one, at the first's corner, when they share none).
Rect Overlap(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{a.x, a.y, 0, 0};
}

class Walk {
 public:
  Walk(std::vector<DrawItem>& out, Rect screen) : out_(out), screen_(screen) {}

  // Objects of one parent (or the roots) in order, with what their parent hands down.
  void VisitAll(const std::vector<std::unique_ptr<GameObject>>& siblings, const Inherited& in) {
    // A camera among them sees them all and what is below them, its own subtree excepted.
    const GameObject* eye = nullptr;
    Inherited seen = in;
    for (auto& o : siblings)
      if (o->activeSelf())
        if (const Camera* camera = o->GetComponent<Camera>(); camera && camera->enabled()) {
          eye = o.get();
          seen.projection = ProjectionOf(*camera);
          break;
        }
    for (auto& o : siblings)
      if (o->activeSelf()) Visit(*o, o.get() == eye ? in : seen);
  }

 private:
  // `object` is active in the hierarchy: its parent was, and it is itself.
  void Visit(GameObject& object, Inherited in) {
    if (const LayoutUnit* unit = object.GetComponent<LayoutUnit>(); unit && unit->pixelsPerUnit > 0) in.unit = unit->pixelsPerUnit;
    in.rect = ResolveInUnits(object.rect, in.rect, object.transform.localScale, in.unit);
    if (const float z = object.transform.localEulerAngles.z; z != 0) {
      const Vec2 pivot{in.rect.x + object.rect.pivot.x * in.rect.width, in.rect.y + object.rect.pivot.y * in.rect.height};
      in.transform = in.transform * Affine2::RotationAbout(z, pivot);
    }
    TakeGroupsAndWidget(object, in);
    if (const RectMask* mask = object.GetComponent<RectMask>(); mask && mask->enabled()) {
      const Rect shown = OnScreen(in.rect, in.transform);
      in.clip = in.clip ? Overlap(*in.clip, shown) : shown;
    }
    for (auto& component : object.components())
      if (component->enabled()) Emit(object, *component, in);
    VisitAll(object.children(), in);
  }

  const MeshProjection* ProjectionOf(const Camera& camera) {
    constexpr float kRadians = 3.14159265358979323846f / 180.0f;
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    MeshProjection p;
    p.toCamera = LocalToWorld(camera.gameObject()).InverseAffine();
    p.focal = screen_.height / 2 / std::tan(fov * kRadians / 2);
    p.centre = screen_.Center();
    p.nearPlane = camera.nearClipPlane > 0 ? camera.nearClipPlane : 0.01f;
    return &projections_.emplace_back(p);
  }

  static void TakeGroupsAndWidget(const GameObject& object, Inherited& in) {
    Selectable* widget = nullptr;
    for (auto& component : object.components()) {
      if (auto* group = dynamic_cast<CanvasGroup*>(component.get())) {
        in.alpha *= group->alpha;
        in.blocksRaycasts = in.blocksRaycasts && group->blocksRaycasts;
        in.groupsInteractable = in.groupsInteractable && group->interactable;
      } else if (auto* selectable = dynamic_cast<Selectable*>(component.get()); selectable && !widget) {
        widget = selectable;  // the first one, as a tap finds it
      }
    }
    if (!widget) return;
    in.receiver = widget;
    // The object is active, so enabled() is all of isActiveAndEnabled here.
    in.receiverInteractable = widget->interactable && widget->enabled() && in.groupsInteractable;
  }

  void Emit(GameObject& object, Component& component, const Inherited& in) {
    DrawItem item;
    if (auto* graphic = dynamic_cast<Graphic*>(&component)) {
      item.color = graphic->color;
      item.alpha = in.alpha * graphic->color.a;
      item.hit.raycastTarget = graphic->raycastTarget;
      if (auto* image = dynamic_cast<Image*>(graphic))
        item.content = ImageDraw{image->sprite, image->fillAmount, image->fillMethod, image->fillFromRight};
      else if (auto* text = dynamic_cast<Text*>(graphic))
        item.content = TextOf(object, *text, in.unit);
    } else if (auto* mesh = dynamic_cast<SkinnedMeshRenderer*>(&component); mesh && mesh->sharedMesh) {
      item.color = mesh->sharedMesh->color;
      item.alpha = in.alpha * item.color.a;
      item.content = MeshOf(*mesh, in.projection);
      std::get<MeshDraw>(item.content).unit = in.unit;
    } else {
      return;
    }
    item.object = &object;
    item.source = &component;
    item.rect = in.rect;
    if (const auto* text = dynamic_cast<const Text*>(&component)) item.rect = Inset(in.rect, *text, in.unit * object.transform.localScale.x);
    item.transform = in.transform;
    item.clip = in.clip;
    item.hit.blocksRaycasts = in.blocksRaycasts;
    item.hit.receiver = in.receiver;
    item.hit.interactable = in.receiverInteractable;
    out_.push_back(std::move(item));
  }

  // A label's rectangle less the room it keeps clear at its ends (`unit`: pixels per unit there).
  static Rect Inset(Rect r, const Text& text, float unit) {
    const float left = std::max(0.0f, text.insetLeft) * unit, right = std::max(0.0f, text.insetRight) * unit;
    const float cut = std::min(r.width, left + right);
    r.x += left + right > 0 ? cut * left / (left + right) : 0;
    r.width -= cut;
    return r;
  }

  static TextDraw TextOf(const GameObject& object, const Text& text, float unit) {
    TextDraw draw{text.text, text.fontSize * unit, text.alignment, text.wrap, text.bold};
    if (const Outline* edge = object.GetComponent<Outline>(); edge && edge->enabled() && edge->effectDistance > 0) {
      draw.outline = edge->effectColor;
      draw.outlineWidth = edge->effectDistance * unit;
    }
    return draw;
  }

  // Bones of one skeleton share their parents: each transform is composed once per build.
  const Matrix4& LocalToWorld(const GameObject& object) {
    if (auto it = worldMatrices_.find(&object); it != worldMatrices_.end()) return it->second;
    Matrix4 m = Matrix4::TRS(object.transform);
    if (const GameObject* parent = object.parent()) m = LocalToWorld(*parent) * m;
    return worldMatrices_.emplace(&object, m).first->second;
  }

  // The renderer's own placement is taken out, so an item is drawn where its rectangle is and the
  // bones only bend it; the bind pose puts each vertex into its bone's space first. Seen through a
  // camera, the renderer's placement goes into the projection instead.
  MeshDraw MeshOf(const SkinnedMeshRenderer& renderer, const MeshProjection* projection) {
    MeshDraw draw{renderer.sharedMesh, {}, renderer.picture, std::nullopt};
    const Mesh& mesh = *renderer.sharedMesh;
    const Matrix4& rendererToWorld = LocalToWorld(renderer.gameObject());
    const Matrix4 toRenderer = rendererToWorld.InverseAffine();
    if (projection) {
      draw.projection = *projection;
      draw.projection->toCamera = projection->toCamera * rendererToWorld;
    }
    draw.bones.reserve(renderer.bones.size());
    for (std::size_t i = 0; i < renderer.bones.size(); ++i) {
      const GameObject* bone = renderer.bones[i].get();
      if (!bone) {
        draw.bones.push_back(Matrix4::Identity());
        continue;
      }
      Matrix4 skin = toRenderer * LocalToWorld(*bone);
      if (i < mesh.bindposes.size()) skin = skin * Matrix4::FromColumns(mesh.bindposes[i]);
      draw.bones.push_back(skin);
    }
    return draw;
  }

  std::vector<DrawItem>& out_;
  std::unordered_map<const GameObject*, Matrix4> worldMatrices_;
  Rect screen_;
  std::deque<MeshProjection> projections_;  // stable while the walk hands out pointers
};

}  // namespace

DrawList SceneView::Build() const {
  DrawList list;
  Build(list);
  return list;
}

void SceneView::Build(DrawList& list) const {
  list.items.clear();
  Inherited screen;
  screen.rect = world_.screen();
  Walk walk(list.items, screen.rect);
  walk.VisitAll(world_.roots(), screen);
}

}  // namespace engine
