#pragma once
// The home's map button: shown in place of the object buttons once the current map is complete
// and a next map exists. It costs the fixed 200 (the price is drawn in its pictures, no text), paid
// with money or, when the player has less, unlocked by the "UpgradeMapButton" advert. It gives no
// haptic tick.
//
// Deliberate departure, as on the object buttons: the money state tests the balance again at the
// tap, and does nothing when the player can no longer pay.
#include <cstdint>

#include "channels/BtnUpgradeMapChannels.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"

enum class EBtnUpgradeMapState : std::int32_t {
  UpgradeWithMoney = 0,
  UpgradeWithReward = 1,
};

class BtnUpgradeMap : public engine::Component, public BtnUpgradeMapChannels {
 public:
  static constexpr std::int32_t kMapUpgradePrice = 200;


  engine::SpriteRef upgradeWithMoney;  // set in the scene
  engine::SpriteRef upgradeWithAd;     // set in the scene
  engine::Ref<engine::Image> image;
  std::int32_t price = 0;
  EBtnUpgradeMapState state = EBtnUpgradeMapState::UpgradeWithMoney;

  void Init(int newPrice, EBtnUpgradeMapState newState);
  // The tap handler.
  void BtnMapUpgrade();
};
