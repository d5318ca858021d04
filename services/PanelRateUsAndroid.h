#pragma once
// The rating prompt: a row of stars, the rate button and the no-thanks button. Every showing
// starts with the rate button unusable (its disabled look) until a star is tapped; the stars keep
// the state they had. The rate-us manager decides what a rating does.
#include <vector>

#include "channels/PanelRateUsAndroidChannels.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "services/ButtonRateAndroid.h"

class PanelRateUsAndroid : public engine::Component, public PanelRateUsAndroidChannels {
 public:
  std::vector<engine::Ref<ButtonRateAndroid>> buttonRateAndroids;  // first star first
  engine::Ref<engine::Image> imgRateUs;
  engine::SpriteRef sprEnable;
  engine::SpriteRef sprDisable;
  bool disabledRateUs = true;

  void EnablePanel();
  void DisablePanel();
  // Stars 1 to `number` full, the rest empty; the rate button becomes usable.
  void SetStarRate(int number);
  void BtnRateUs();
  void BtnNoThanks();

 protected:
  void OnEnable() override;
};
