#include "ui/UISet.h"

#include "engine/ui/Tweens.h"

void UISet::Awake() {
  FirstUse();
  PlaceHidden();
  SetButtonsInteractable(false);
}

// Runs once, on creation or in the first slide if that comes earlier (a group that starts
// inactive is created only when first shown). Buttons added later are not the set's business.
void UISet::FirstUse() {
  if (firstUseDone_) return;
  firstUseDone_ = true;
  rectTransform = &gameObject();
  buttons.clear();
  for (engine::Button* button : gameObject().GetComponentsInChildren<engine::Button>(true)) buttons.emplace_back(button);
}

void UISet::PlaceHidden() {
  if (rectTransform) rectTransform->rect.anchoredPosition = disabledAnchorPos;
}

void UISet::SetButtonsInteractable(bool interactable) {
  for (auto& button : buttons)
    if (button) button->interactable = interactable;
}

// One slide at a time: a new one kills the one still running without completing it, so the end
// of an earlier slide-in can never wake the buttons of a set that has since been disabled.
void UISet::Slide(engine::Vec2 to) {
  slide_.Kill();
  slide_ = engine::tweens::AnchorPos(rectTransform.get(), to, moveTime);
}

// Always from the hidden position, even when the group is already shown.
void UISet::EnableSet() {
  FirstUse();
  PlaceHidden();
  Slide(enabledAnchorPos);
  auto self = RefTo(this);
  slide_.OnComplete([self] {
    if (self) self->SetButtonsInteractable(true);
  });
}

// The group stays active: callers that want it gone wait GetMoveTime() and deactivate it.
void UISet::DisableSet() {
  FirstUse();
  SetButtonsInteractable(false);
  Slide(disabledAnchorPos);
}
