#pragma once
// One skin's button on the skin panel: shows whether its skin is worn, owned, for sale, to be
// unlocked by a rewarded advert ("OpenSkin"), locked until a level, or the prize of a run of
// levels (locked, showing the level that wins it), and on a tap wears, buys or unlocks it. Its terms (level gate, price) are set in the scene; the balance is read at tap time,
// so a price offer shows even when the player cannot pay. A tap that does nothing gives no tick
// and no message; neither does a tap that does something (the panel is the shop's feedback).
#include <cstdint>

#include "channels/ButtonSkinChangeChannels.h"
#include "economy/ESkinButtonState.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class ButtonSkinChange : public engine::Component, public ButtonSkinChangeChannels {
 public:
  engine::Ref<engine::GameObject> yellowBackground;
  engine::Ref<engine::Image> imgSkinpreview;
  engine::Ref<engine::GameObject> buttonBar;
  engine::Ref<engine::GameObject> priceParent;
  engine::Ref<engine::Text> txtPrice;
  engine::Ref<engine::GameObject> watchAdParent;
  engine::Ref<engine::GameObject> lockedLevelParent;
  engine::Ref<engine::Text> txtNeededLevel;
  bool needsLevelToOpen = false;      // set in the scene
  std::int32_t neededLevelToOpen = 0;  // a level number; set in the scene
  bool needsMoneyToOpen = false;      // set in the scene
  std::int32_t price = 0;             // set in the scene
  // The last level of the run that wins this skin (skinLevelRewards), 0 for a skin of the shop: a
  // prize is won, never sold, so until it is owned its button shows the level that wins it and
  // no offer. Set by the skin panel from the catalogue's level rewards.
  std::int32_t wonAtLevel = 0;
  ESkinButtonState skinButtonState = ESkinButtonState::NotOpened;
  ENotOpenedSkinButtonState notOpenedSkinButtonState = ENotOpenedSkinButtonState::Price;
  std::int32_t buttonId = 0;

  // `maxLevelReached` counts the levels passed, so the highest level reached is its number + 1.
  void LoadButton(int newButtonId, ESkinButtonState newSkinButtonState, int maxLevelReached);
  void ShowPrice();
  void ShowWatchAd();
  void ShowLockedLevel();
  void ShowWonAtLevel();
  bool CheckPrice() const;
  engine::GameObject* Shop() const;
  void BtnSkinChange();

 private:
  void ShowOffer(const engine::Ref<engine::GameObject>& offer);
  void Tint(engine::Color color);
};
