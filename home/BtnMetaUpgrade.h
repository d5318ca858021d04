#pragma once
// One button of the home's upgrade bar, serving one object of the current map. It shows one of
// three faces: the object's picture, name and next price when the player can pay (money), the
// picture and name with an advert offer when not (advert), or the finished picture (finished). A
// tap pays and raises the object, or asks for the "UpgradeButton" advert and raises it once the
// advert was watched, or does nothing; every tap gives the light tick, before any advert plays.
//
// Deliberate departure: the money face tests the balance again at the tap. The bar is redrawn
// only when the home publishes, so after a purchase elsewhere (a skin) a money face can offer more
// than the player still has; such a tap gives only the tick instead of driving money negative.
#include <cstdint>
#include <string>

#include "channels/BtnMetaUpgradeChannels.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

enum class EMetaUpgradeButtonState : std::int32_t {
  UpgradeWithMoney = 0,
  UpgradeWithReward = 1,
  Max = 2,
};

namespace engine {
class World;
}  // namespace engine

class BtnMetaUpgrade : public engine::Component, public BtnMetaUpgradeChannels {
 public:
  // The home panel of the world's screen, if it has one: it holds the bar and the map button.
  static engine::GameObject* HomePanel(engine::World& world);
  engine::Ref<engine::GameObject> objHasEnoughMoney;
  engine::Ref<engine::Text> txtObjectName;
  engine::Ref<engine::Image> imgObject;
  engine::Ref<engine::Text> txtObjectPrice;
  engine::Ref<engine::GameObject> objWatchReward;
  engine::Ref<engine::Image> imgObjectReward;
  engine::Ref<engine::Text> txtObjectRewardName;
  engine::Ref<engine::GameObject> objMax;
  engine::Ref<engine::Image> imgObjectMax;
  engine::Ref<engine::Text> txtObjectMaxName;
  EMetaUpgradeButtonState buttonState = EMetaUpgradeButtonState::Max;
  std::int32_t price = 0;

  void UpdateButtonValues(engine::SpriteRef objectIcon, const std::string& name, int newPrice,
                          EMetaUpgradeButtonState newButtonState);
  // The tap handler; the scene wires button i with i.
  void BtnUpgradeMetaObject(int index);

 private:
  bool CanPay() const;
};
