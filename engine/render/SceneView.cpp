#include "engine/render/SceneView.h"

#include <cmath>
#include <unordered_map>

#include "engine/assets/SkinnedMesh.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// What an object hands down to its children: the walk's state at that object.
struct Inherited {
  Rect rect;
  Affine2 transform;  // rotations at and above, then the camera's view
  float alpha = 1;
  bool blocksRaycasts = true;
  bool groupsInteractable = true;
  Selectable* receiver = nullptr;
  bool receiverInteractable = false;
};

class Walk {
 public:
  explicit Walk(std::vector<DrawItem>& out) : out_(out) {}

  // The camera's view applies below `scope` (every root when it is null), outside the camera's own subtree.
  void ViewThrough(const Camera& camera, Rect screen) {
    const GameObject& eye = camera.gameObject();
    const Matrix4& m = LocalToWorld(eye);
    const float turn = std::atan2(m.at(1, 0), m.at(0, 0)) * 180.0f / 3.14159265358979323846f;
    const float zoom = camera.orthographicSize > 0 ? screen.height / (2 * camera.orthographicSize) : 1;
    const Vec2 centre = screen.Center();
    view_ = Affine2::Translation(centre) * Affine2::Scale(zoom) * Affine2::RotationAbout(-turn, {0, 0}) *
            Affine2::Translation({-(centre.x + m.at(0, 3)), -(centre.y + m.at(1, 3))});
    camera_ = &eye;
    scope_ = eye.parent();
    viewing_ = true;
  }

  void VisitRoot(GameObject& root, Inherited in) {
    if (viewing_ && !scope_ && &root != camera_) in.transform = view_ * in.transform;
    Visit(root, in);
  }

 private:
  // `object` is active in the hierarchy: its parent was, and it is itself.
  void Visit(GameObject& object, Inherited in) {
    in.rect = object.rect.Resolve(in.rect, object.transform.localScale);
    if (const float z = object.transform.localEulerAngles.z; z != 0) {
      const Vec2 pivot{in.rect.x + object.rect.pivot.x * in.rect.width, in.rect.y + object.rect.pivot.y * in.rect.height};
      in.transform = in.transform * Affine2::RotationAbout(z, pivot);
    }
    TakeGroupsAndWidget(object, in);
    for (auto& component : object.components())
      if (component->enabled()) Emit(object, *component, in);
    const bool scopeHere = viewing_ && scope_ == &object;
    for (auto& child : object.children()) {
      if (!child->activeSelf()) continue;
      if (scopeHere && child.get() != camera_) {
        Inherited viewed = in;
        viewed.transform = view_ * in.transform;
        Visit(*child, viewed);
      } else {
        Visit(*child, in);
      }
    }
  }

 private:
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
        item.content = TextDraw{text->text, text->fontSize, text->alignment, text->wrap, text->bold};
    } else if (auto* mesh = dynamic_cast<SkinnedMeshRenderer*>(&component); mesh && mesh->sharedMesh) {
      item.color = mesh->sharedMesh->color;
      item.alpha = in.alpha * item.color.a;
      item.content = MeshOf(*mesh);
    } else {
      return;
    }
    item.object = &object;
    item.source = &component;
    item.rect = in.rect;
    item.transform = in.transform;
    item.hit.blocksRaycasts = in.blocksRaycasts;
    item.hit.receiver = in.receiver;
    item.hit.interactable = in.receiverInteractable;
    out_.push_back(std::move(item));
  }

  // Bones of one skeleton share their parents: each transform is composed once per build.
  const Matrix4& LocalToWorld(const GameObject& object) {
    if (auto it = worldMatrices_.find(&object); it != worldMatrices_.end()) return it->second;
    Matrix4 m = Matrix4::TRS(object.transform);
    if (const GameObject* parent = object.parent()) m = LocalToWorld(*parent) * m;
    return worldMatrices_.emplace(&object, m).first->second;
  }

  // The renderer's own placement is taken out, so an item is drawn where its rectangle is and the
  // bones only bend it; the bind pose puts each vertex into its bone's space first.
  MeshDraw MeshOf(const SkinnedMeshRenderer& renderer) {
    MeshDraw draw{renderer.sharedMesh, {}, renderer.picture};
    const Mesh& mesh = *renderer.sharedMesh;
    const Matrix4 toRenderer = LocalToWorld(renderer.gameObject()).InverseAffine();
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
  bool viewing_ = false;
  Affine2 view_;
  const GameObject* camera_ = nullptr;
  const GameObject* scope_ = nullptr;
};

}  // namespace

DrawList SceneView::Build() const {
  DrawList list;
  Build(list);
  return list;
}

void SceneView::Build(DrawList& list) const {
  list.items.clear();
  Walk walk(list.items);
  Inherited screen;
  screen.rect = world_.screen();
  if (const Camera* camera = world_.Service<Camera>(); camera && camera->isActiveAndEnabled())
    walk.ViewThrough(*camera, screen.rect);
  for (auto& root : world_.roots())
    if (root->activeSelf()) walk.VisitRoot(*root, screen);
}

}  // namespace engine
