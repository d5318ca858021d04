#pragma once
// The mark an answered button shows for a moment: a green wash with a tick for a right answer, a
// red one with a cross for a wrong one, fading as the question slides away. Short and skippable
// (engine/ui/Flourish); it draws only, over the button, and takes no taps.
#include "engine/base/Ref.h"
#include "engine/ui/Flourish.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class AnswerMark : public engine::Flourish {
 public:
  static constexpr float kSeconds = 0.6f;

  engine::Ref<engine::Image> wash;  // on this component's object, which is hidden between marks
  engine::Ref<engine::Text> sign;

  void Mark(bool right);
};
