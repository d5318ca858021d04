#pragma once
// Skinned mesh data: a shared mesh whose vertices are weighted to bones, the ordered bone array of
// the figure it is worn on, and the root bone. Data only: the window front end draws it, the skin
// code swaps meshes between figures.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"

namespace engine {

class GameObject;

struct BoneWeight {
  std::array<int, 4> bones{0, 0, 0, 0};
  std::array<float, 4> weights{1, 0, 0, 0};
};

struct Mesh {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::vector<BoneWeight> boneWeights;  // one per vertex
  std::vector<std::string> boneNames;   // the bones the weights index, in order
};
using MeshRef = std::shared_ptr<const Mesh>;

class SkinnedMeshRenderer : public Component {
 public:
  MeshRef sharedMesh;
  std::vector<Ref<GameObject>> bones;  // transforms the mesh's bone indices refer to
  Ref<GameObject> rootBone;
};

}  // namespace engine
