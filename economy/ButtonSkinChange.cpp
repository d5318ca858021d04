#include "economy/ButtonSkinChange.h"

#include <string>

#include "ads/GameAdManager.h"
#include "economy/CurrencyManager.h"
#include "economy/PanelSkins.h"
#include "engine/scene/World.h"

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1}, kBlack{0, 0, 0, 1};

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

void ButtonSkinChange::LoadButton(int newButtonId, ESkinButtonState newSkinButtonState, int maxLevelReached) {
  if (newSkinButtonState == ESkinButtonState::NotOpened) {
    Show(yellowBackground, false);
    Show(buttonBar, true);
    // Level numbers on both sides: the skin is offered from the moment its level is reached.
    if (wonAtLevel > 0)
      ShowWonAtLevel();
    else if (needsLevelToOpen && static_cast<long long>(neededLevelToOpen) > static_cast<long long>(maxLevelReached) + 1)
      ShowLockedLevel();
    else if (needsMoneyToOpen)
      ShowPrice();
    else
      ShowWatchAd();
  } else {
    Show(yellowBackground, newSkinButtonState == ESkinButtonState::Selected);
    Show(buttonBar, false);
    Tint(kWhite);
  }
  buttonId = newButtonId;
  skinButtonState = newSkinButtonState;
}

void ButtonSkinChange::ShowOffer(const engine::Ref<engine::GameObject>& offer) {
  // Compares addresses, not the objects referred to, so the argument must be one of these three
  // members itself; a copy of the reference would hide all three.
  for (const auto* each : {&priceParent, &watchAdParent, &lockedLevelParent}) Show(*each, each == &offer);
}

void ButtonSkinChange::Tint(engine::Color color) {
  if (imgSkinpreview) imgSkinpreview->color = color;
}

void ButtonSkinChange::ShowPrice() {
  ShowOffer(priceParent);
  Tint(kGrey);
  if (txtPrice) txtPrice->text = std::to_string(price);
  notOpenedSkinButtonState = ENotOpenedSkinButtonState::Price;
}

void ButtonSkinChange::ShowWatchAd() {
  ShowOffer(watchAdParent);
  Tint(kGrey);
  notOpenedSkinButtonState = ENotOpenedSkinButtonState::WatchAd;
}

void ButtonSkinChange::ShowLockedLevel() {
  ShowOffer(lockedLevelParent);
  Tint(kBlack);
  if (txtNeededLevel) txtNeededLevel->text = "LVL " + std::to_string(neededLevelToOpen);
  notOpenedSkinButtonState = ENotOpenedSkinButtonState::Locked;
}

// The shop that holds this button: it takes no tap in the paused second after the button's advert.
engine::GameObject* ButtonSkinChange::Shop() const {
  const PanelSkins* shop = gameObject().GetComponentInParent<PanelSkins>();
  return shop ? &shop->gameObject() : nullptr;
}

// A tap on it does nothing, as on any lock: the run of levels is the only way to it.
void ButtonSkinChange::ShowWonAtLevel() {
  ShowOffer(lockedLevelParent);
  Tint(kBlack);
  if (txtNeededLevel) txtNeededLevel->text = "LVL " + std::to_string(wonAtLevel);
  notOpenedSkinButtonState = ENotOpenedSkinButtonState::Locked;
}

bool ButtonSkinChange::CheckPrice() const {
  // With no currency service the answer is no. A balance equal to the price is enough.
  const CurrencyManager* money = world().Service<CurrencyManager>();
  return money && money->money >= price;
}

void ButtonSkinChange::BtnSkinChange() {
  switch (skinButtonState) {
    case ESkinButtonState::Selected: return;
    case ESkinButtonState::NotSelected: OnSkinButtonPressed.Raise(buttonId); return;
    case ESkinButtonState::NotOpened: break;
  }
  switch (notOpenedSkinButtonState) {
    case ENotOpenedSkinButtonState::WatchAd: {
      // The skin is the one this button showed when the advert was asked for.
      const int skin = buttonId;
      auto self = RefTo(this);
      GameAdManager::Asker asker{[self, skin] {
                                   return self && self->gameObject().activeInHierarchy() && self->buttonId == skin &&
                                          self->skinButtonState == ESkinButtonState::NotOpened &&
                                          self->notOpenedSkinButtonState == ENotOpenedSkinButtonState::WatchAd;
                                 },
                                 Shop(), &gameObject()};
      GameAdManager::DisplayRewarded("OpenSkin", std::move(asker), GameAdManager::RewardedCallback(this, [skin](bool watched) {
        if (watched) OnSkinButtonPressed.Raise(skin);
      }));
      return;
    }
    case ENotOpenedSkinButtonState::Price:
      if (!CheckPrice()) return;
      // Paid first, so the panels that compare money with prices read the new balance.
      OnOpenSkinWithMoney.Raise(price);
      OnSkinButtonPressed.Raise(buttonId);
      return;
    case ENotOpenedSkinButtonState::Locked: return;
  }
}
