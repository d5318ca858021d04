#include "economy/PanelNewSkinUnlock.h"

#include "ads/GameAdManager.h"

// Shown first, so the routine runs on an active object.
void PanelNewSkinUnlock::OpenPanel() {
  gameObject().SetActive(true);
  StartRoutine(CoStartOpenPanel());
}

engine::Co PanelNewSkinUnlock::CoStartOpenPanel() {
  if (drifterObj) drifterObj->SetActive(false);
  if (box) box->PlayBoxOpeningAnimation();
  engine::WaitForSeconds opening{kBoxOpeningSeconds};
  co_await opening;
  if (drifterObj) drifterObj->SetActive(true);
  if (box) box->DisableBox();
}

void PanelNewSkinUnlock::ClosePanel() { gameObject().SetActive(false); }

void PanelNewSkinUnlock::BtnGetNewSkin() {
  auto self = RefTo(this);
  // Paid only while the panel still offers the skin; the panel takes no tap in the paused second.
  GameAdManager::Asker asker{[self] { return self && self->gameObject().activeInHierarchy(); }, &gameObject(), nullptr};
  GameAdManager::DisplayRewarded("FreeSkinPanel", std::move(asker), GameAdManager::RewardedCallback(this, [self](bool watched) {
    if (!self || !watched) return;
    self->OpenNewSkinFromSkinRewardPanel();
    // The grant moves the screen on; the panel may be gone with the scene by then.
    if (self) self->ClosePanel();
  }));
}

void PanelNewSkinUnlock::BtnLoseIt() { ClosePanel(); }

void PanelNewSkinUnlock::OpenNewSkinFromSkinRewardPanel() { OnOpenNewSkinFromRewardPanel.Raise(); }
