#pragma once
// One skin of the catalogue: the five part meshes of its source model, each empty when the skin has
// no such part. The hero's parts take their mesh and bone binding from these (AnimationSkinLoader).
#include "engine/assets/SkinnedMesh.h"
#include "engine/base/Ref.h"

struct SkinStruct {
  engine::Ref<engine::SkinnedMeshRenderer> cap;
  engine::Ref<engine::SkinnedMeshRenderer> head;
  engine::Ref<engine::SkinnedMeshRenderer> body;
  engine::Ref<engine::SkinnedMeshRenderer> trousers;
  engine::Ref<engine::SkinnedMeshRenderer> shoes;
};
