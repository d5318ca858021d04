#include "core/BlackScreen.h"

#include "engine/ui/Tweens.h"

void BlackScreen::Awake() { group_ = GetComponent<engine::CanvasGroup>(); }

// The overlay takes every tap from the start of a fade to black until it is clear again, so
// nothing under it can be pressed twice during a transition.
void BlackScreen::StartBlackScreenTransition(float fadeInDuration) {
  if (!group_) return;
  ++fadeIns_;
  group_->blocksRaycasts = true;
  engine::tweens::Fade(group_, 1, fadeInDuration);
}

void BlackScreen::StopBlackScreenTransition(float fadeOutDuration) {
  if (!group_) return;
  int fadeIns = fadeIns_;
  engine::tweens::Fade(group_, 0, fadeOutDuration).OnComplete([this, fadeIns] {
    if (fadeIns == fadeIns_) group_->blocksRaycasts = false;  // unless a new fade to black began meanwhile
  });
}
