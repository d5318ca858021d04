#pragma once
#include "engine/ui/CanvasGroup.h"
#include "engine/scene/Component.h"

// The full-screen fade used by every transition: tweens its opacity group from the current opacity,
// and blocks taps from the start of a fade to black until it has faded out again.
class BlackScreen : public engine::Component {
 public:
  void StartBlackScreenTransition(float fadeInDuration);
  void StopBlackScreenTransition(float fadeOutDuration);

 protected:
  void Awake() override;

 private:
  engine::CanvasGroup* group_ = nullptr;
  int fadeIns_ = 0;
};
