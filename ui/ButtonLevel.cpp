#include "ui/ButtonLevel.h"

#include <string>

#include "economy/EnergyManager.h"
#include "engine/scene/World.h"
#include "ui/PanelLevels.h"
#include "ui/UIManager.h"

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

// Only a playable cell can be the one the player is on.
void ButtonLevel::MarkCurrent(bool current) { Show(imgCurrent, current && buttonLevelState == EButtonLevelState::Selectable); }

// The menu's energy gate holds here too: without energy a picked level could only fail, so the
// pick closes the grid and opens the out-of-energy offer instead of starting the level.
void ButtonLevel::BtnSelectLevel() {
  if (buttonLevelState != EButtonLevelState::Selectable || buttonLevelIndex < 0) return;
  EnergyManager* energy = world().Service<EnergyManager>();
  if (energy && energy->EnergyCount() <= 0) {
    if (auto* panel = gameObject().GetComponentInParent<PanelLevels>()) panel->BtnClosePanelLevels();
    if (auto* ui = world().FindObjectOfType<UIManager>()) ui->OpenNoEnergyLeft();
    return;
  }
  OnSelectDirectLevel.Raise(buttonLevelIndex);
}
