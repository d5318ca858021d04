#pragma once
#include "core/Channel.h"
#include "engine/scene/Component.h"

// A button of the level select panel. Its channel is declared now: level progression answers it.
class ButtonLevel : public engine::Component {
 public:
  static inline core::Channel<int> OnSelectDirectLevel{"ButtonLevel.OnSelectDirectLevel"};
};
