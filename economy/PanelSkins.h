#pragma once
// The skin shop: one ButtonSkinChange per skin of the catalogue (button i shows skin i) and the
// balance. The screen's skins and close buttons call OpenSkinPanel and CloseSkinPanel. Once it has
// been created (its first opening: it is built closed) it rebuilds its buttons on every skin change
// and writes every balance update, open or closed.
#include <vector>

#include "channels/PanelSkinsChannels.h"
#include "core/Subscriptions.h"
#include "economy/ButtonSkinChange.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

class LevelManager;

class PanelSkins : public engine::Component, public PanelSkinsChannels {
 public:
  std::vector<engine::Ref<ButtonSkinChange>> buttonSkinChanges;  // one per skin; set in the scene
  engine::Ref<engine::Text> txtCurrentMoneyAmount;
  engine::Ref<LevelManager> levelManager;  // set in the scene, or found when empty

  // Builds the buttons, writes the balance, shows the panel, raises OnPanelSkinsOpen, then sends
  // "SkinPanelOpen".
  void OpenSkinPanel();
  // Raises OnPanelSkinsClose, then hides the panel.
  void CloseSkinPanel();
  void LoadSkinButtons();

  // Channel listeners.
  void OnNewSkinSelected();
  void OnMoneyAmountUpdated(int amount);

 protected:
  void Awake() override;

 private:
  void FindLevelManager();
  core::Subscriptions subscriptions_{*this};
};
