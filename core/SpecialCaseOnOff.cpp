/*
 * Applies the stage flow's selection once, in Awake, so a later change does not reach an existing
 * instance; without a StageManager nothing changes.
 */
#include "core/SpecialCaseOnOff.h"

#include "core/StageManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void SpecialCaseOnOff::Awake() {
  auto* stageManager = world().FindObjectOfType<StageManager>();
  if (!stageManager) return;
  int selection = stageManager->GetSpeacialCaseSelectionValue();
  if (selection != 1 && selection != 2) return;
  if (case1Object) case1Object->SetActive(selection == 1);
  if (case2Object) case2Object->SetActive(selection == 2);
}
