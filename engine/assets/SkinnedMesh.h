#pragma once
// Skinned meshes: a mesh whose vertices are weighted to bones, and the renderer that wears it on a
// figure's skeleton.
//
// Contract:
// - A Mesh is immutable once made and shared by ownership (MeshRef): every renderer that shows it,
//   in whichever figure, holds the same object, and a mesh stays alive as long as one holds it,
//   after its bundle is unloaded too.
// - `boneNames` and `bindposes` are indexed like the renderer's `bones`: the weights of a vertex
//   name positions in that array. Bind pose i takes a vertex from the mesh's own space into the
//   space of bone i as it stood when the mesh was authored (the inverse of that bone's matrix in
//   the mesh's space); a mesh without bind poses has the identity for every bone.
// - A renderer's `bones` may hold empty slots (a bone not found, or destroyed since). An empty slot
//   moves nothing: the vertices weighted to it stay where the mesh puts them at rest.
// - Giving a renderer another mesh or other bones is a plain assignment, on an active or an
//   inactive object alike; it sticks until the next assignment (activation changes nothing).
// - `rootBone` names the top of the skeleton the bones are searched in (skin code re-binds by
//   name under it); swapping meshes never changes it.
// - A renderer with a `picture` shows that picture across its mesh, each vertex taking the point
//   of the picture its `uv` names: (0, 0) the picture's lower left corner, (1, 1) its upper right.
//   Without a picture, or for a mesh without one uv per vertex, the mesh shows its flat colour.
// Data only: the scene view turns a renderer into bone matrices (engine/render/SceneView.h), the
// window draws it. Main thread only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;

struct BoneWeight {
  std::array<int, 4> bones{0, 0, 0, 0};
  std::array<float, 4> weights{1, 0, 0, 0};
};

// A 4x4 affine matrix stored column by column (the layout of engine/render/Matrix4).
using BindPose = std::array<float, 16>;
inline constexpr BindPose kIdentityBindPose{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Mesh {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<int> triangles;           // three vertex indices each
  std::vector<BoneWeight> boneWeights;  // one per vertex, or none (the mesh does not bend)
  std::vector<std::string> boneNames;   // the bones the weights index, in order
  std::vector<BindPose> bindposes;      // one per bone name, or none (identity for every bone)
  Color color;                          // the mesh's flat colour
  std::vector<Vec2> uv;                 // one per vertex, or none (the mesh takes no picture)
  // One per vertex, or none: a vertex's own red, green and blue in place of the flat colour's, its
  // alpha times the flat one's; a triangle blends between its corners (outlines, light from above).
  std::vector<Color> colors;
};
using MeshRef = std::shared_ptr<const Mesh>;

class SkinnedMeshRenderer : public Component {
 public:
  MeshRef sharedMesh;
  std::vector<Ref<GameObject>> bones;  // transforms the mesh's bone indices refer to; slots may be empty
  Ref<GameObject> rootBone;
  SpriteRef picture;  // drawn across the mesh by its uv; none: the mesh's flat colour
};

}  // namespace engine
