#pragma once
// The skin catalogue: the SkinManager with the skins of game.json's "skins" section, the level
// rewards, and the skins' source models (one hidden copy of each, the meshes the hero's parts take)
// from the models file of the app's built-in files. The previews' ready-made copies are placed by
// PlaceSkinModels.
#include <filesystem>
#include <memory>
#include <vector>

#include "economy/SkinCatalogue.h"
#include "engine/assets/ContentBundle.h"
#include "engine/base/Ref.h"

class SkinManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

// Reads the models file named by the catalogue from `assetsDir` and checks it against the
// catalogue (SkinModels::Check); throws engine::ContentError naming the file, the model, the field
// and the fault: the app refuses to start without sound skins.
std::shared_ptr<const engine::ContentBundle> LoadSkinModels(const std::filesystem::path& assetsDir, const SkinCatalogue& catalogue);

SkinManager* BuildSkins(engine::SceneBuilder& b, const SkinCatalogue& catalogue, const engine::ContentBundle& models);

// A copy of each skin's model under `holder`, in catalogue order, named skins0, skins1, ... (reached
// by path from the holder, "skinPreview/skins3"), their rigs grown by `scale` about the root bone.
std::vector<engine::Ref<engine::GameObject>> PlaceSkinModels(engine::GameObject& holder, const SkinCatalogue& catalogue,
                                                            const engine::ContentBundle& models, float scale);
// One skin's copy under `holder`, named as PlaceSkinModels names it; null for a skin the file lacks
// (LoadSkinModels refuses such a file).
engine::GameObject* PlaceSkinModel(engine::GameObject& holder, const SkinCatalogue& catalogue, const engine::ContentBundle& models,
                                   std::size_t skin, float scale);

}  // namespace app
