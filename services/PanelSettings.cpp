#include "services/PanelSettings.h"

#include "channels/SettingsManagerChannels.h"
#include "channels/StageManagerChannels.h"
#include "engine/scene/World.h"
#include "sdk/adverts/AdManager.h"
#include "services/LightTick.h"

void PanelSettings::Awake() {
  settingsManager = world().Service<SettingsManager>();
  if (!settingsManager) settingsManager = world().FindObjectOfType<SettingsManager>(true);
  subscriptions_.Join<&PanelSettings::SetHapticButtonState>(SettingsManagerChannels::OnChangeHapticState, this);
  subscriptions_.Join<&PanelSettings::OnLevelPass>(StageManagerChannels::OnLevelPass, this);
  subscriptions_.Join<&PanelSettings::OnStageSuccess>(StageManagerChannels::OnStageSuccess, this);
  subscriptions_.Join<&PanelSettings::OnStageFail>(StageManagerChannels::OnStageFail, this);
}

void PanelSettings::OnEnable() { ShowConsentButtonIfItApplies(); }

// Without the SDK's advert manager (no phone runs) consent cannot apply and the button stays hidden.
void PanelSettings::ShowConsentButtonIfItApplies() {
  Tandem::AdManager* ads = Tandem::AdManager::Instance();
  if (buttonGDPR) buttonGDPR->SetActive(ads && ads->DoesConsentApply);
}

// Activated before the look is set: the first opening is when the panel finds its settings manager.
void PanelSettings::EnableSettingsPanel() {
  if (buttonHaptic) buttonHaptic->gameObject().SetActive(true);
  gameObject().SetActive(true);
  SetHapticButtonState(settingsManager && settingsManager->isHapticEnabled == 1);
}

void PanelSettings::DisableSettingsPanel() { gameObject().SetActive(false); }

void PanelSettings::SetHapticButtonState(bool isEnabled) {
  if (!buttonHaptic) return;
  if (isEnabled)
    buttonHaptic->EnableHaptic();
  else
    buttonHaptic->DisableHaptic();
}

// The switch flips (and its channel redraws the button) before the tick, so the tick is felt only
// when this tap has just switched haptics on.
void PanelSettings::BtnHaptic() {
  OnHapticButtonPressed.Raise();
  LightTick::Give();
}

void PanelSettings::BtnGDPR() {
  if (Tandem::AdManager* ads = Tandem::AdManager::Instance()) ads->DisplayConsentScreen(2);
}

void PanelSettings::BtnClosePanelSettings() {
  OnSettingsPanelClosed.Raise();
  DisableSettingsPanel();
  LightTick::Give();
}
