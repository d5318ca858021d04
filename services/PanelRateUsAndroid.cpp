/*
 * Gates the rate button behind a star choice: OnEnable locks it, SetStarRate unlocks it, and
 * BtnRateUs raises its channel only when unlocked.
 */
#include "services/PanelRateUsAndroid.h"

#include "engine/scene/GameObject.h"

void PanelRateUsAndroid::OnEnable() {
  if (imgRateUs) imgRateUs->sprite = sprDisable;
  disabledRateUs = true;
}

void PanelRateUsAndroid::EnablePanel() { gameObject().SetActive(true); }

void PanelRateUsAndroid::DisablePanel() { gameObject().SetActive(false); }

void PanelRateUsAndroid::SetStarRate(int number) {
  if (imgRateUs) imgRateUs->sprite = sprEnable;
  disabledRateUs = false;
  // Indexes start at 0 and `number` at 1: 3 fills indexes 0 to 2, and 0 empties every star.
  for (std::size_t i = 0; i < buttonRateAndroids.size(); ++i)
    if (ButtonRateAndroid* star = buttonRateAndroids[i].get()) star->SetStarValue(static_cast<int>(i) < number);
}

void PanelRateUsAndroid::BtnRateUs() {
  if (disabledRateUs) return;
  OnRateUsButtonPressed.Raise();
}

void PanelRateUsAndroid::BtnNoThanks() { OnNoThanksButtonPressed.Raise(); }
