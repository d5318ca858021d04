#include "services/PanelSettings.h"

#include "ui/LightTick.h"

void PanelSettings::BtnClosePanelSettings() {
  gameObject().SetActive(false);
  LightTick::Give();
}
