#pragma once
// The two skin overlays. The skin shop: its money label (the screen's and the panel's), the worn
// skin's preview, one ButtonSkinChange per skin with the catalogue's terms (buttonSkinChanges3 and
// its parts: yellowBackground, imgSkinpreview, buttonBar with priceParent/txtPrice, watchAdParent
// and lockedLevelParent/txtNeededLevel) and its close button. The new-skin panel that a
// level-reward skin opens over the success panel: the box, the hero figure (drifterObj) holding
// the won skin's preview (newSkinPreview), and its get and lose buttons.
class UIManager;
struct SkinCatalogue;

namespace engine {
class ContentBundle;
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct ScreenIcons;
void BuildSkinPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const SkinCatalogue& catalogue,
                     const engine::ContentBundle& models, const ScreenIcons& icons);

}  // namespace app
