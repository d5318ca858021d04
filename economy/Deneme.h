#pragma once
// A one-off re-binding kept from the skin work: before its first frame it re-binds the target to
// the bones found under the target's root bone by the names of the source's bones (without the
// root-bone fallback of AnimationSkinLoader), then gives the target the source's mesh. Nothing
// else refers to it.
#include "engine/assets/SkinnedMesh.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

class Deneme : public engine::Component {
 public:
  engine::Ref<engine::SkinnedMeshRenderer> selectedBodySkinnedMeshRenderer;  // the source
  engine::Ref<engine::SkinnedMeshRenderer> levelBodySkinnedMeshRenderer;     // the target

 protected:
  void Start() override;
};
