#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// Text label: shown as stored. Labels do not take taps unless asked to.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 36;
};

}  // namespace engine
