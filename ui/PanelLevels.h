#pragma once
// The level select overlay: a grid of level cells in a sliding set. Each opening works out anew
// which levels the player has reached; a pick or the close button slides the grid out and closes
// the panel once the slide is over. Level progression starts a picked level on the same channel.
#include <vector>

#include "core/LevelManager.h"
#include "core/Subscriptions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "ui/ButtonLevel.h"
#include "ui/UISet.h"

class PanelLevels : public engine::Component {
 public:
  engine::Ref<UISet> buttons;
  std::vector<engine::Ref<ButtonLevel>> buttonLevels;
  engine::Ref<LevelManager> levelManager;

  void Enable();
  void Disable();
  void BtnClosePanelLevels();

 protected:
  void Awake() override;

 private:
  void InitButtonIDs();
  void OnSelectDirectLevel(int buttonIndex);
  engine::Co CoDisablePanel(float delay);
  engine::Routine closing_;
  core::Subscriptions subscriptions_{*this};
};
