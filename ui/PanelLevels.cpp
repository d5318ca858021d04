#include "ui/PanelLevels.h"

#include "channels/ButtonLevelChannels.h"
#include "engine/runtime/Facades.h"
#include "engine/scene/World.h"
#include "services/LightTick.h"

// The panel starts closed, so this runs at its first opening, long after the level manager exists.
void PanelLevels::Awake() {
  levelManager = world().Service<LevelManager>();
  if (!levelManager) levelManager = world().FindObjectOfType<LevelManager>(true);
  subscriptions_.Join<&PanelLevels::OnSelectDirectLevel>(ButtonLevelChannels::OnSelectDirectLevel, this);
}

// Opening again while the last closing still waits takes that closing back: the routine would
// otherwise switch off the panel just opened.
void PanelLevels::Enable() {
  gameObject().SetActive(true);
  closing_.Stop();
  InitButtonIDs();
  if (buttons) buttons->EnableSet();
}

// Levels 0 to the reached one are playable: one more than the number completed, every level once
// all are completed. Cells past the last level name none.
void PanelLevels::InitButtonIDs() {
  if (!levelManager) {
    engine::Debug::LogError("level select: no level manager in the scene; the cells keep their looks");
    return;
  }
  const int total = levelManager->GetNumberOfTotalLevels();
  const int reached = levelManager->GetReachedMaxLevel();
  const int current = levelManager->GetCurrentLevel();
  for (std::size_t i = 0; i < buttonLevels.size(); ++i) {
    ButtonLevel* cell = buttonLevels[i].get();
    if (!cell) continue;
    const int index = static_cast<int>(i);
    if (index >= total)
      cell->Init(-1, ButtonLevel::EButtonLevelState::NoLevelExist);
    else if (index > reached)
      cell->Init(index, ButtonLevel::EButtonLevelState::Locked);
    else
      cell->Init(index, ButtonLevel::EButtonLevelState::Selectable);
    cell->MarkCurrent(index == current);
  }
}

void PanelLevels::Disable() {
  if (buttons) buttons->DisableSet();
  closing_.Stop();  // one closing at a time: the panel goes a full slide after the last close
  closing_ = StartRoutine(CoDisablePanel(buttons ? buttons->GetMoveTime() : 0));
}

engine::Co PanelLevels::CoDisablePanel(float delay) {
  engine::WaitForSeconds slideOut{delay};
  co_await slideOut;
  gameObject().SetActive(false);
}

void PanelLevels::BtnClosePanelLevels() {
  Disable();
  LightTick::Give();
}

// Level progression answers the same channel and starts the level; the index is its business.
void PanelLevels::OnSelectDirectLevel(int) {
  Disable();
  LightTick::Give();
}
