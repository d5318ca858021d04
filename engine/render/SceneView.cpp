#include "engine/render/SceneView.h"

#include <unordered_map>

#include "engine/assets/SkinnedMesh.h"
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
  float alpha = 1;
  bool blocksRaycasts = true;
  bool groupsInteractable = true;
  Selectable* receiver = nullptr;
  bool receiverInteractable = false;
};

class Walk {
 public:
  explicit Walk(std::vector<DrawItem>& out) : out_(out) {}

  // `object` is active in the hierarchy: its parent was, and it is itself.
  void Visit(GameObject& object, Inherited in) {
    in.rect = object.rect.Resolve(in.rect, object.transform.localScale);
    TakeGroupsAndWidget(object, in);
    for (auto& component : object.components())
      if (component->enabled()) Emit(object, *component, in);
    for (auto& child : object.children())
      if (child->activeSelf()) Visit(*child, in);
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
        item.content = ImageDraw{image->sprite, image->fillAmount, FillMethod::Horizontal, image->fillFromRight};
      else if (auto* text = dynamic_cast<Text*>(graphic))
        item.content = TextDraw{text->text, text->fontSize};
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
  for (auto& root : world_.roots())
    if (root->activeSelf()) walk.Visit(*root, screen);
}

}  // namespace engine
