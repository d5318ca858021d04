/*
 * Moves one renderer's mesh onto another renderer's skeleton, once, at Start.
 */
#include "economy/Deneme.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/TransformExtension.h"

void Deneme::Start() {
  engine::SkinnedMeshRenderer* source = selectedBodySkinnedMeshRenderer.get();
  engine::SkinnedMeshRenderer* target = levelBodySkinnedMeshRenderer.get();
  // Both renderers are needed; if either is missing, the target is left untouched.
  if (!source || !target) return;
  std::vector<engine::Ref<engine::GameObject>> bones;
  bones.reserve(source->bones.size());
  for (const auto& sourceBone : source->bones) {
    const engine::GameObject* bone = sourceBone.get();
    engine::GameObject* found = bone ? engine::TransformExtension::FindDeepChild(target->rootBone.get(), bone->name()) : nullptr;
    // An unmatched bone still takes an empty slot, because the mesh's weights address bones by
    // position.
    bones.push_back(found ? found->ref() : engine::Ref<engine::GameObject>());
  }
  target->bones = std::move(bones);
  target->sharedMesh = source->sharedMesh;
}
