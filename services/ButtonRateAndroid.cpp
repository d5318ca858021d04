/*
 * Draws one star and passes its taps to a channel.
 */
#include "services/ButtonRateAndroid.h"

void ButtonRateAndroid::SetStarValue(bool isFull) {
  if (fullStar) fullStar->SetActive(isFull);
}

void ButtonRateAndroid::BtnRate(int id) { OnRateStartButtonPressed.Raise(id); }
