/*
 * Loads the skins' models and places copies of them in the scene. LoadSkinModels must come first:
 * it reads and checks the file, and the bundle it returns is what the placing functions take their
 * templates from. BuildSkins puts one full-size copy per skin under an inactive holder and hands
 * the part meshes found there to the SkinManager, while PlaceSkinModels makes further copies under
 * a holder of the caller's choice.
 */
#include "app/scene/SkinsBuilder.h"


#include "economy/AnimationSkinLoader.h"
#include "economy/SkinManager.h"
#include "economy/SkinModels.h"
#include "engine/assets/Template.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/base/FileBytes.h"

namespace app {

std::shared_ptr<const engine::ContentBundle> LoadSkinModels(const std::filesystem::path& assetsDir, const SkinCatalogue& catalogue) {
  const std::filesystem::path file = assetsDir / catalogue.modelsFile;
  const std::optional<std::string> bytes = engine::ReadFileBytes(file);
  if (!bytes)
    throw engine::ContentError(file.string() + ": -: -: cannot be read (the skins' models, built by tobin-pack build --included-out)");
  auto models = engine::ContentBundle::Read(*bytes, file.string());
  auto faults = SkinModels::Check(*models, catalogue.skins);
  // The pictures are looked at only once the models themselves have passed. Of all the faults
  // found, just the first is reported.
  if (faults.empty()) faults = SkinModels::CheckPictures(*models, catalogue.skins);
  if (!faults.empty())
    throw engine::ContentError(file.string() + ": " + faults.front().asset + ": " + faults.front().field + ": " + faults.front().what);
  return models;
}

engine::GameObject* PlaceSkinModel(engine::GameObject& holder, const SkinCatalogue& catalogue, const engine::ContentBundle& models,
                                   std::size_t skin, float scale) {
  engine::TemplateRef model = models.FindTemplate(catalogue.skins.at(skin));
  // A skin without a template yields null, and PlaceSkinModels leaves it out. The later copies
  // then move up in its list, although their names keep the catalogue index.
  if (!model) return nullptr;
  engine::GameObject* copy =
      engine::ComponentRegistry::Instantiate(holder.world(), *model, &holder, models.SpriteFinder(), models.MeshFinder());
  copy->SetName(engine::SceneBuilder::Indexed("skins", skin));
  // The rig's root carries every bone, so the whole figure grows about it.
  if (copy->childCount() > 0) copy->child(0)->transform.localScale = {scale, scale, scale};
  return copy;
}

std::vector<engine::Ref<engine::GameObject>> PlaceSkinModels(engine::GameObject& holder, const SkinCatalogue& catalogue,
                                                            const engine::ContentBundle& models, float scale) {
  std::vector<engine::Ref<engine::GameObject>> placed;
  for (std::size_t i = 0; i < catalogue.skins.size(); ++i)
    if (engine::GameObject* copy = PlaceSkinModel(holder, catalogue, models, i, scale)) placed.push_back(copy->ref());
  return placed;
}

SkinManager* BuildSkins(engine::SceneBuilder& b, const SkinCatalogue& catalogue, const engine::ContentBundle& models) {
  auto* manager = b.Object("skinManager").Add<SkinManager>();
  // The sources are never drawn: only their meshes and bone names are read.
  engine::GameObject* sources = b.Object("skinModels").Active(false);
  // A scale of 1 leaves the rig roots at unit size. The list follows the catalogue, so
  // manager->skins can be indexed by catalogue position as long as every skin has its model.
  for (auto& model : PlaceSkinModels(*sources, catalogue, models, 1)) {
    SkinStruct parts;
    // The five pointers lead into the local parts, which is filled here and then copied into the
    // manager.
    AnimationSkinLoader::FindPartMeshes(model.get(), {&parts.cap, &parts.head, &parts.body, &parts.trousers, &parts.shoes});
    manager->skins.push_back(parts);
  }
  manager->skinLevelRewards = catalogue.skinLevelRewards;
  return manager;
}

}  // namespace app
