#pragma once
// The success panel's reward as the player sees it paid: the money label counts up from the
// balance the level ended with to the new one while coins fly from the reward into the label.
// Short and skippable (engine/ui/Flourish): the next tap or the panel closing shows the new balance
// at once. It draws only; the money itself is paid by the reward channel before it starts.
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Flourish.h"
#include "engine/ui/Text.h"

class RewardCountUp : public engine::Flourish {
 public:
  static constexpr float kSeconds = 0.45f;  // within the transition's fade, which closes the panel

  engine::Ref<engine::Text> counter;
  std::vector<engine::Ref<engine::GameObject>> coins;  // hidden until they fly
  engine::Vec2 coinsFrom, coinsTo;                      // anchored positions in the coins' parent

  void CountUp(int from, int to);
};
