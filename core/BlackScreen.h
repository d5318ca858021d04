#pragma once
#include "engine/CanvasGroup.h"
#include "engine/Component.h"

// The full-screen fade used by every transition: tweens its opacity group from the current opacity.
class BlackScreen : public engine::Component {
 public:
  void StartBlackScreenTransition(float fadeInDuration);
  void StopBlackScreenTransition(float fadeOutDuration);

 protected:
  void Awake() override;

 private:
  engine::CanvasGroup* group_ = nullptr;
};
