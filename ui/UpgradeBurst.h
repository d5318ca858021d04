#pragma once
// The home's small celebration: when an object of the home or the map is upgraded, coins and stars
// burst out of the button that did it and fade. Short and skippable (engine/ui/Flourish); it only
// listens and draws, and takes no taps.
#include <vector>

#include "core/Subscriptions.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Flourish.h"
#include "engine/ui/Image.h"

class UpgradeBurst : public engine::Flourish {
 public:
  static constexpr float kSeconds = 0.7f;

  std::vector<engine::Ref<engine::Image>> pieces;  // children of this object, hidden between bursts
  std::vector<engine::Vec2> buttonCentres;          // the object buttons', in this object's parent
  engine::Vec2 mapCentre;                           // the map button's

  void Burst(engine::Vec2 at);

 protected:
  void Awake() override;

 private:
  void OnObjectUpgraded(int index);
  void OnMapUpgraded();
  core::Subscriptions subscriptions_{*this};
};
