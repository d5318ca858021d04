#pragma once
// Hearts that pop up around the object's centre while the panel holding them is shown: each one
// appears 75 to 149 units off the centre on both axes (either side), rises 100 to 200 units and
// shrinks to a quarter of its size in 0.5 to 2 s, and is destroyed when both tweens end. See
// CelebrationEffect.
#include <vector>

#include "engine/assets/Template.h"
#include "services/CelebrationEffect.h"

class HeartParticle : public CelebrationEffect {
 public:
  std::vector<engine::TemplateRef> prefsHeart;

 protected:
  void Spawn() override { SpawnHeart(); }

 private:
  void SpawnHeart();
};
