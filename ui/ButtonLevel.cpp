/*
 * Init stores a cell's index and state and switches its pictures to match; BtnSelectLevel reads
 * both to decide whether a tap raises the channel.
 */
#include "ui/ButtonLevel.h"

#include <string>

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

// Exactly one look at a time; the number is written only where it can be seen.
void ButtonLevel::Init(int newButtonLevelIndex, EButtonLevelState newButtonLevelState) {
  buttonLevelIndex = newButtonLevelIndex;
  buttonLevelState = newButtonLevelState;
  const bool selectable = buttonLevelState == EButtonLevelState::Selectable;
  Show(imgCanPlay, selectable);
  // Indexes count from 0, labels from 1: index 4 shows "5". Widening first keeps the largest index
  // from overflowing.
  if (selectable && txtLevelIndex) txtLevelIndex->text = std::to_string(static_cast<std::int64_t>(buttonLevelIndex) + 1);
  Show(imgLocked, buttonLevelState == EButtonLevelState::Locked);
  Show(imgNoLevelExist, buttonLevelState == EButtonLevelState::NoLevelExist);
}

void ButtonLevel::BtnSelectLevel() {
  if (buttonLevelState != EButtonLevelState::Selectable || buttonLevelIndex < 0) return;
  OnSelectDirectLevel.Raise(buttonLevelIndex);
}
