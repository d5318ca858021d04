#pragma once
// The skin catalogue, so far only what the screen asks of it: the channel of a level-reward skin
// taken on the new-skin panel, and the gift fractions the success panel shows. Deliberately tiny:
// the catalogue, the statuses and the level rewards come with the skins themselves. Until then no
// level counts towards a skin, so both fractions are 0 and the success panel hides its gift.
#include <cstdint>

#include "core/Channel.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

class SkinManager : public engine::Component {
 public:
  static inline core::Channel<> OnNewSkinSelected{"SkinManager.OnNewSkinSelected"};
  static inline core::Channel<> OnOpenedNewSkinFromSkinRewardPanel{"SkinManager.OnOpenedNewSkinFromSkinRewardPanel"};

  // The first SkinManager created; reads empty once it is gone.
  static engine::Ref<SkinManager> instance;

  // The worn skin: the starting skin until the statuses come with the catalogue.
  std::int32_t currentOpenedSkin = 0;
  std::int32_t GetCurrentSkinIndex() const { return currentOpenedSkin; }

  // The gift's fill after and before the level being passed, fractions from 0 to 1. Virtual only so
  // that a test can stand a level reward in until the rewards exist.
  virtual float GetRewardGiftPersentage() { return 0; }
  virtual float GetPreviousRewardGitPersentage() { return 0; }

 protected:
  void Awake() override;
};
