#pragma once
// The new-skin panel, opened over the success panel when the last level of a level-reward record
// is passed: a box opens (the hero figure hidden meanwhile), the won skin shows, and the player
// takes it with a rewarded advert ("FreeSkinPanel") or leaves it. Keeps no state: each OpenPanel
// starts a new opening. An advert not watched, or none to show, leaves the panel open.
#include "channels/PanelNewSkinUnlockChannels.h"
#include "core/Box.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routine.h"

class PanelNewSkinUnlock : public engine::Component, public PanelNewSkinUnlockChannels {
 public:
  engine::Ref<Box> box;
  engine::Ref<engine::GameObject> drifterObj;

  static constexpr float kBoxOpeningSeconds = 1.5f;

  void OpenPanel();
  void ClosePanel();
  void BtnGetNewSkin();
  void BtnLoseIt();
  void OpenNewSkinFromSkinRewardPanel();

 private:
  engine::Co CoStartOpenPanel();
};
