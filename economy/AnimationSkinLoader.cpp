/*
 * Copies the current skin's meshes onto a hero's own renderers. Start and OnNewSkinSelected both
 * lead to LoadSkin, which reads one SkinStruct from SkinManager and hands four source and target
 * pairs to LoadSkinPart. That method hides, skips or re-binds its part, and hiddenByLoader_
 * remembers between calls which parts it switched off. LoadSkinnedMeshes stands apart from this
 * path: it fills the renderer fields that LoadSkin reads.
 */
#include "economy/AnimationSkinLoader.h"

#include <algorithm>
#include <string>

#include "channels/SkinManagerChannels.h"
#include "economy/SkinManager.h"
#include "engine/scene/TransformExtension.h"

namespace {

using engine::GameObject;
using engine::SkinnedMeshRenderer;

// Only the bytes A to Z change, whatever the locale, so "Trousers_01" becomes "trousers_01" and
// matches the fragment "trou".
std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

void AnimationSkinLoader::Awake() { subscriptions_.Join<&AnimationSkinLoader::OnNewSkinSelected>(SkinManagerChannels::OnNewSkinSelected, this); }

void AnimationSkinLoader::Start() { LoadSkin(); }

void AnimationSkinLoader::OnNewSkinSelected() { LoadSkin(); }

// The shoes stay as they are for every skin.
void AnimationSkinLoader::LoadSkin() {
  const SkinManager* catalogue = SkinManager::instance.get();
  // Without a catalogue the model keeps its present look until the next OnNewSkinSelected.
  if (!catalogue) return;
  const SkinStruct skin = catalogue->GetCurrentSkinStruct();
  LoadSkinPart(skin.cap.get(), capSkinnedMeshRenderer.get(), false);
  LoadSkinPart(skin.head.get(), headSkinnedMeshRenderer.get(), false);
  LoadSkinPart(skin.body.get(), bodySkinnedMeshRenderer.get(), false);
  LoadSkinPart(skin.trousers.get(), trousersSkinnedMeshRenderer.get(), false);
}

void AnimationSkinLoader::LoadSkinPart(const SkinnedMeshRenderer* source, SkinnedMeshRenderer* target, bool /*debug*/) {
  if (!source) {
    // A part that is already off is not recorded here, so a later skin does not switch on what
    // something else hid.
    if (target && target->gameObject().activeSelf()) {
      target->gameObject().SetActive(false);
      hiddenByLoader_.push_back(target->gameObject().ref());
    }
    return;
  }
  if (!target) return;
  GameObject* targetRoot = target->rootBone.get();
  const GameObject* sourceRoot = source->rootBone.get();
  std::vector<engine::Ref<GameObject>> bones;
  bones.reserve(source->bones.size());
  for (const auto& sourceBone : source->bones) {
    const GameObject* bone = sourceBone.get();
    GameObject* found = bone ? engine::TransformExtension::FindDeepChild(targetRoot, bone->name()) : nullptr;
    // The root may be named differently in the two rigs; it is still the root.
    if (!found && bone && sourceRoot && bone->name() == sourceRoot->name()) found = targetRoot;
    // Vertex weights address bones by index, so an unmatched bone must still take its slot. If
    // bone 2 of 5 is not found, slot 2 stays empty and bones 3 and 4 keep their places.
    bones.push_back(found ? found->ref() : engine::Ref<GameObject>());
  }
  target->bones = std::move(bones);
  target->sharedMesh = source->sharedMesh;
  GameObject& part = target->gameObject();
  auto hidden = std::find_if(hiddenByLoader_.begin(), hiddenByLoader_.end(), [&](const auto& ref) { return ref.get() == &part; });
  if (hidden != hiddenByLoader_.end()) {
    // The entry goes even if something else has already shown the part; only a part that is still
    // off needs SetActive.
    hiddenByLoader_.erase(hidden);
    if (!part.activeSelf()) part.SetActive(true);
  }
}

// Each fragment searches from the first mesh again, so one mesh may fill two fields; a fragment
// that matches nothing leaves its field as it was.
void AnimationSkinLoader::LoadSkinnedMeshes() {
  FindPartMeshes(drifterTransform.get(), {&capSkinnedMeshRenderer, &headSkinnedMeshRenderer, &bodySkinnedMeshRenderer,
                                          &trousersSkinnedMeshRenderer, &shoesSkinnedMeshRenderer});
}

void AnimationSkinLoader::FindPartMeshes(const GameObject* root, const PartFields& fields) {
  if (!root) return;
  const std::vector<SkinnedMeshRenderer*> meshes = root->GetComponentsInChildren<SkinnedMeshRenderer>(true);
  static constexpr const char* kFragments[] = {"cap", "head", "body", "trou", "shoe"};
  for (std::size_t f = 0; f < fields.size(); ++f)
    for (SkinnedMeshRenderer* mesh : meshes)
      if (AsciiLower(mesh->gameObject().name()).find(kFragments[f]) != std::string::npos) {
        *fields[f] = mesh;
        break;
      }
}
