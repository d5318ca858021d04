#pragma once
// The home: its 3D place (the maps with their objects and looks, the home figure, the home camera)
// and its manager, built before the canvas so the screen draws over the place; then its controls,
// once the screen exists: the upgrade bar in the home panel, the menu's badge on the home button
// and the success panel's badge on its menu button. The content is game.json's "home" section
// (home/HomeContent); each look is a flat card showing its picture at the picture's size, the
// pictures taken by LoadHomePictures from the built-in files.
//
// Names: the place's arrays are elements reached by path (metaMaps1/metaMapObjectParents2/
// metaMapObjects0), the bar's buttons too (btnMetaUpgrades0/objWatchReward). The two badges are
// both a `homeMarkImage` field; the menu's takes the bare name, the success panel's is
// successHomeMarkImage. The menu's badge component sits outside the menu panel ("homeMark"), so it
// wakes with the scene and sees the first publication; the success panel's ("successHomeMark")
// sits in its panel and wakes, and joins, when the panel first opens.
#include <filesystem>

struct HomeContent;
struct SkinCatalogue;
class MetaPlaceManager;
class UIManager;

namespace engine {
class ContentBundle;
class SceneBuilder;
}  // namespace engine

namespace app {

// Fills every picture `home` names from its pictures file among the built-in files; throws
// engine::ContentError naming the file (and the field) for a missing or unreadable file or a
// picture it does not carry.
void LoadHomePictures(const std::filesystem::path& assetsDir, HomeContent& home);
// The home figure is one ready-made copy of each skin's model (metaDrifterSkins3/skins3), shown as
// the worn skin changes; nothing is re-bound there.
MetaPlaceManager* BuildHomePlace(engine::SceneBuilder& b, const HomeContent& home, const SkinCatalogue& skins,
                                 const engine::ContentBundle& skinModels);
struct ScreenIcons;
void BuildHomeControls(engine::SceneBuilder& b, MetaPlaceManager& manager, UIManager& ui, const HomeContent& home,
                       const ScreenIcons& icons);

}  // namespace app
