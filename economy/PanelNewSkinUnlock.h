#pragma once
// The new-skin panel, opened over the success panel when the last level of a level-reward record
// is passed: a box opens (the hero figure hidden meanwhile), the won skin shows, and the player
// takes it with a rewarded advert ("FreeSkinPanel") or leaves it. A run that ends on a skin the
// player owns never offers it again: the panel says so and pays money instead ("COLLECT", no
// advert, nothing to leave). Keeps only which of the two it shows since the last OpenPanel. An
// advert not watched, or none to show, leaves the panel open.
#include <string>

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
  bool ShowsMoney() const { return showsMoney_; }

 private:
  engine::Co CoStartOpenPanel();
  // The panel's own words (its title and its two buttons' labels) for the skin or for the money.
  void Say(const std::string& title, const std::string& take, bool leavable);
  bool showsMoney_ = false;
};
