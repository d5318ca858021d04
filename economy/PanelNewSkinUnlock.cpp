#include "economy/PanelNewSkinUnlock.h"

#include "ads/GameAdManager.h"
#include "economy/SkinManager.h"
#include "engine/ui/Text.h"

// Shown first, so the routine runs on an active object.
void PanelNewSkinUnlock::OpenPanel() {
  const SkinManager* skins = SkinManager::instance.get();
  showsMoney_ = skins && skins->PrizeOwned();
  gameObject().SetActive(true);
  if (showsMoney_) {
    // No box, no figure: nothing is unwrapped that the player has already.
    Say("SKIN OWNED +" + std::to_string(skins->PrizeMoney()), "COLLECT", false);
    if (drifterObj) drifterObj->SetActive(false);
    if (box) box->DisableBox();
    return;
  }
  Say("NEW SKIN", "GET IT", true);
  StartRoutine(CoStartOpenPanel());
}

void PanelNewSkinUnlock::Say(const std::string& title, const std::string& take, bool leavable) {
  auto write = [this](const char* path, const std::string& text) {
    if (engine::GameObject* o = gameObject().Find(path))
      if (auto* label = o->GetComponent<engine::Text>()) label->text = text;
  };
  write("txtNewSkin", title);
  write("btnGetNewSkin", take);
  if (engine::GameObject* leave = gameObject().Find("btnLoseIt")) leave->SetActive(leavable);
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
  if (showsMoney_) {
    auto self = RefTo(this);
    OpenNewSkinFromSkinRewardPanel();
    if (self) ClosePanel();
    return;
  }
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
