#pragma once
// Dresses a hero model in the worn skin: each of four parts (cap, head, body, trousers) takes the
// mesh of the skin's source part and is re-bound to the hero's own bones, matched by name under
// the part's root bone (TransformExtension::FindDeepChild). The shoes are never re-dressed. It
// dresses the model before the model's first frame and again on every skin change, so a hero made
// at any time wears the current skin from its first frame.
//
// Missing pieces are tolerated, never reported: a skin without a part hides the hero's part; an
// empty target is skipped; a bone that matches nothing leaves an empty slot (those weights follow
// no bone). A part this loader hid is shown again when a later skin has the part; a part hidden by
// anything else (a timeline's activation track, the content) keeps its state.
#include <array>
#include <vector>

#include "core/Subscriptions.h"
#include "engine/assets/SkinnedMesh.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class AnimationSkinLoader : public engine::Component {
 public:
  // The hero model's own parts (the targets); set in the scene, filled by LoadSkinnedMeshes.
  engine::Ref<engine::SkinnedMeshRenderer> capSkinnedMeshRenderer;
  engine::Ref<engine::SkinnedMeshRenderer> headSkinnedMeshRenderer;
  engine::Ref<engine::SkinnedMeshRenderer> bodySkinnedMeshRenderer;
  engine::Ref<engine::SkinnedMeshRenderer> trousersSkinnedMeshRenderer;
  engine::Ref<engine::SkinnedMeshRenderer> shoesSkinnedMeshRenderer;
  engine::Ref<engine::GameObject> drifterTransform;  // the root of the hero model

  void LoadSkin();
  // `debug` has no effect.
  void LoadSkinPart(const engine::SkinnedMeshRenderer* selectedSkinnedMeshRenderer, engine::SkinnedMeshRenderer* skinnedMeshRenderer,
                    bool debug);
  // The authoring step: fills the five target fields by the names of the skinned meshes under
  // drifterTransform. Run when content is built, never in play.
  void LoadSkinnedMeshes();
  // The matching of LoadSkinnedMeshes on any model: the cap, head, body, trousers and shoes fields
  // (in that order) take the first skinned mesh under `root` whose object's name holds "cap",
  // "head", "body", "trou" or "shoe" (ASCII case folded); a field with no match keeps its value.
  using PartFields = std::array<engine::Ref<engine::SkinnedMeshRenderer>*, 5>;
  static void FindPartMeshes(const engine::GameObject* root, const PartFields& fields);

  // Channel listener.
  void OnNewSkinSelected();

 protected:
  void Awake() override;
  void Start() override;

 private:
  std::vector<engine::Ref<engine::GameObject>> hiddenByLoader_;
  core::Subscriptions subscriptions_{*this};
};
