#pragma once
// Banknotes that fall and spin across the screen while the panel holding them is shown. Each note
// starts at a random x on the object's line, falls to between 2600 and 2799 units below it in 3
// to 7 s while turning one to five times (the full angle, not the shortest way), waits there off
// screen and is destroyed 20 s after its spawn, however long its fall took. See CelebrationEffect.
#include <vector>

#include "engine/assets/Template.h"
#include "services/CelebrationEffect.h"

class MoneyRain : public CelebrationEffect {
 public:
  std::vector<engine::TemplateRef> prefsMoney;

  static constexpr float kLifetime = 20;  // seconds from spawn to destruction

 protected:
  void Spawn() override { SpawnMoney(); }

 private:
  void SpawnMoney();
};
