#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// Where the lines of a label sit in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Text label: shown as stored, in its rectangle. Labels do not take taps unless asked to. With wrap
// a line longer than the rectangle is broken between words; lines beyond its height still show.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 36;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bold = false;
  // Room kept clear at the rectangle's left and right ends, in layout units, for an icon on the same
  // widget: the lines are laid out, aligned and shrunk to fit in what is left of the rectangle.
  float insetLeft = 0, insetRight = 0;
};

}  // namespace engine
