/*
 * Checks the skins' models and pictures outside play and collects the faults in a list, so one run
 * can report many of them. Check builds each model in a scratch world, finds its parts through
 * AnimationSkinLoader and hands them to Checker, which looks at the mesh, root bone and bones.
 * Parts that pass, apart from the shoes, are then bound to a hero built once and used for every
 * skin in turn. CheckPictures needs no world and only looks up sprites.
 */
#include "economy/SkinModels.h"

#include <algorithm>

#include "economy/AnimationSkinLoader.h"
#include "economy/SkinStruct.h"
#include "engine/assets/Template.h"
#include "engine/base/FieldReader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace {

using engine::GameObject;
using engine::SkinnedMeshRenderer;

// This order is shared by found in Check and targets in Bind, which are indexed by the same p. The
// shoes must stay last, because targets has entries only for 0 to 3.
constexpr const char* kParts[] = {"cap", "head", "body", "trousers", "shoes"};
constexpr std::size_t kShoes = 4;

// The position of the renderer among its object's components, for a fault that names its fields.
std::string RendererField(const SkinnedMeshRenderer& r, const GameObject& root, const std::string& rest) {
  const GameObject& o = r.gameObject();
  std::string at = SkinModels::TemplatePath(o, root);
  std::size_t index = 0;
  for (std::size_t i = 0; i < o.components().size(); ++i)
    if (o.components()[i].get() == &r) index = i;
  // For the field "mesh" of a renderer that is the third component of the root's second child,
  // this gives children[1].components[2].fields.mesh. On the root itself the text starts at
  // components.
  return (at.empty() ? "" : at + ".") + "components[" + std::to_string(index) + "].fields" + (rest.empty() ? "" : "." + rest);
}

struct Checker {
  // The caller's list, not a copy; it must outlive the checker.
  std::vector<SkinModelFault>& faults;
  // Null when there is no hero to bind to; the parts are then checked only on their own.
  AnimationSkinLoader* hero;

  void Fault(const std::string& asset, const std::string& field, const std::string& what) { faults.push_back({asset, field, what}); }

  void Part(const std::string& skin, std::size_t p, const SkinnedMeshRenderer& part, const GameObject& root) {
    const std::string name = kParts[p];
    // The checks go on after a fault, so one part can report several. The flag keeps a faulty part
    // away from Bind, which reads the name of a part's bone without testing for an empty one.
    bool sound = true;
    if (!part.sharedMesh) {
      Fault(skin, RendererField(part, root, "mesh"), "the " + name + " shows no mesh of the file");
      sound = false;
    }
    if (!part.rootBone) {
      Fault(skin, RendererField(part, root, "rootBone"), "the " + name + " has no root bone");
      sound = false;
    }
    for (std::size_t k = 0; k < part.bones.size(); ++k)
      if (!part.bones[k]) {
        Fault(skin, RendererField(part, root, "bones[" + std::to_string(k) + "]"), "the " + name + " is missing its bone " + std::to_string(k));
        sound = false;
      }
    // A part with 19 bones for a mesh with 20 bone names is a fault even when none of the 19 is
    // empty.
    if (part.sharedMesh && part.sharedMesh->boneNames.size() != part.bones.size()) {
      Fault(skin, RendererField(part, root, "bones"),
            "the " + name + " binds " + std::to_string(part.bones.size()) + " bones; its mesh weights " +
                std::to_string(part.sharedMesh->boneNames.size()));
      sound = false;
    }
    if (hero && sound && p != kShoes) Bind(skin, p, part, root);
  }

  // The binding the hero will make in play, on the hero's own parts of the scratch copy.
  void Bind(const std::string& skin, std::size_t p, const SkinnedMeshRenderer& part, const GameObject& root) {
    const engine::Ref<SkinnedMeshRenderer>* targets[] = {&hero->capSkinnedMeshRenderer, &hero->headSkinnedMeshRenderer,
                                                          &hero->bodySkinnedMeshRenderer, &hero->trousersSkinnedMeshRenderer};
    SkinnedMeshRenderer* target = targets[p]->get();
    if (!target) {
      Fault(skin, RendererField(part, root, ""), "the hero has no " + std::string(kParts[p]) + " to take this part (no target)");
      return;
    }
    // Reported against the hero, not the skin, since the gap is in the hero's model. It is added
    // again for each skin whose part gets this far.
    if (!target->rootBone) {
      Fault("hero", "-", "the hero's " + std::string(kParts[p]) + " has no root bone");
      return;
    }
    hero->LoadSkinPart(&part, target, false);
    // A slot still empty after the load counts as a bone the hero lacks. k indexes both lists, so
    // the fault names the part's bone from the same slot.
    for (std::size_t k = 0; k < target->bones.size(); ++k)
      if (!target->bones[k])
        Fault(skin, RendererField(part, root, "bones[" + std::to_string(k) + "]"),
              "bone '" + engine::Excerpt(part.bones[k]->name()) + "' matches no bone of the hero's skeleton");
  }
};

}  // namespace

// Climbs from the object to the root and puts each step in front, so the path reads from the root
// down. The second child of the root's first child gives children[0].children[1]; the root itself
// gives an empty text.
std::string SkinModels::TemplatePath(const GameObject& object, const GameObject& root) {
  std::string path;
  for (const GameObject* o = &object; o && o != &root; o = o->parent()) {
    const GameObject* parent = o->parent();
    std::size_t index = 0;
    if (parent)
      for (std::size_t i = 0; i < parent->childCount(); ++i)
        if (parent->child(i) == o) index = i;
    path = "children[" + std::to_string(index) + "]" + (path.empty() ? "" : "." + path);
  }
  return path;
}

std::vector<SkinModelFault> SkinModels::CheckPictures(const engine::ContentBundle& models, const std::vector<std::string>& skins) {
  std::vector<SkinModelFault> faults;
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const std::string name = PictureName(skins[i]);
    engine::SpriteRef picture = models.FindSprite(name);
    if (!picture || !picture->png)
      faults.push_back({engine::Excerpt(name), "-",
                        "skin " + std::to_string(i) + " of the catalogue has no picture: the file holds no sprite of that name with PNG bytes"});
  }
  return faults;
}

std::vector<SkinModelFault> SkinModels::Check(const engine::ContentBundle& models, const std::vector<std::string>& skins,
                                              const engine::ObjectTemplate* heroTemplate, const engine::ContentBundle::MeshLookup& heroMeshes) {
  std::vector<SkinModelFault> faults;
  engine::World scratch;
  Checker check{faults, nullptr};
  if (heroTemplate) {
    // Built with the hero's own mesh lookup, whereas the skin models below use the lookups of
    // their bundle.
    GameObject* hero = engine::ComponentRegistry::Instantiate(scratch, *heroTemplate, nullptr, {}, heroMeshes);
    check.hero = hero->GetComponent<AnimationSkinLoader>();
    // Not the end of the check: with no loader check.hero stays null, and the skins are still
    // examined without binding.
    if (!check.hero) faults.push_back({"hero", "-", "the hero model carries no AnimationSkinLoader"});
  }
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const std::string& name = skins[i];
    engine::TemplateRef model = models.FindTemplate(name);
    if (!model) {
      faults.push_back({engine::Excerpt(name), "-", "skin " + std::to_string(i) + " of the catalogue; the file holds no template of that name"});
      continue;
    }
    GameObject* root = engine::ComponentRegistry::Instantiate(scratch, *model, nullptr, models.SpriteFinder(), models.MeshFinder());
    SkinStruct parts;
    AnimationSkinLoader::FindPartMeshes(root, {&parts.cap, &parts.head, &parts.body, &parts.trousers, &parts.shoes});
    const engine::Ref<SkinnedMeshRenderer>* found[] = {&parts.cap, &parts.head, &parts.body, &parts.trousers, &parts.shoes};
    // A model may lack some of the parts; only one with none at all is a fault. The loop below
    // passes over the empty ones.
    if (std::none_of(std::begin(found), std::end(found), [](auto* f) { return bool(*f); }))
      faults.push_back({engine::Excerpt(name), "-", "the model has no part mesh (an object named cap, head, body, trousers or shoes with a SkinnedMeshRenderer)"});
    for (std::size_t p = 0; p < 5; ++p)
      if (const SkinnedMeshRenderer* part = found[p]->get()) check.Part(engine::Excerpt(name), p, *part, *root);
    // Only after the parts are checked, since found refers to renderers inside this model.
    // Removing it here means models do not pile up in the scratch world, while the hero stays for
    // the next skin.
    scratch.DestroyImmediate(root);
  }
  return faults;
}
