/*
 * Switches on the model whose position in the list equals SkinManager's worn index and switches
 * off the others, on the first frame and again at either channel event.
 */
#include "economy/SkinPreview.h"

#include "channels/PanelSkinsChannels.h"
#include "channels/SkinManagerChannels.h"
#include "economy/SkinManager.h"

void SkinPreview::Awake() {
  subscriptions_.Join<&SkinPreview::OnNewSkinSelected>(SkinManagerChannels::OnNewSkinSelected, this);
  subscriptions_.Join<&SkinPreview::OnPanelSkinsOpen>(PanelSkinsChannels::OnPanelSkinsOpen, this);
}

void SkinPreview::Start() { LoadCurrentSkinPreview(); }

void SkinPreview::OnNewSkinSelected() { LoadCurrentSkinPreview(); }
void SkinPreview::OnPanelSkinsOpen() { LoadCurrentSkinPreview(); }

// Without a catalogue no skin is worn, so every model is hidden.
void SkinPreview::LoadCurrentSkinPreview() {
  const SkinManager* catalogue = SkinManager::instance.get();
  const int worn = catalogue ? catalogue->currentOpenedSkin : -1;
  // With three models, worn 1 leaves only the second active. An empty reference is skipped but
  // keeps its position.
  for (std::size_t i = 0; i < skins.size(); ++i)
    if (engine::GameObject* model = skins[i].get()) model->SetActive(static_cast<int>(i) == worn);
}
