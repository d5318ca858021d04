#pragma once
// One star of the rating prompt. Its tap is bound to BtnRate with the star's number (1 for the
// first); the rate-us manager answers and redraws every star.
#include "channels/ButtonRateAndroidChannels.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class ButtonRateAndroid : public engine::Component, public ButtonRateAndroidChannels {
 public:
  engine::Ref<engine::GameObject> fullStar;

  void SetStarValue(bool isFull);
  void BtnRate(int id);
};
