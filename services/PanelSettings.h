#pragma once
// The settings overlay: the haptics button with its two looks and the button that reopens the
// advertising-consent screen at its page 2. The UI shell's settings buttons open it; its close
// button closes it, and so does the end of a stage (success or fail) or of a level, whatever the
// player was doing.
//
// The panel starts closed, so it joins its channels at its first opening. Whether consent applies
// is known only once the advert network has started, which it does asynchronously and possibly
// after the first frame, so the consent button's visibility is worked out again at every opening
// rather than once before the first frame.
#include "channels/PanelSettingsChannels.h"
#include "core/Subscriptions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "services/ButtonHaptic.h"
#include "services/SettingsManager.h"

class PanelSettings : public engine::Component, public PanelSettingsChannels {
 public:
  engine::Ref<ButtonHaptic> buttonHaptic;
  engine::Ref<engine::GameObject> buttonGDPR;
  engine::Ref<SettingsManager> settingsManager;

  void EnableSettingsPanel();
  void BtnHaptic();
  void BtnGDPR();
  void BtnClosePanelSettings();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void DisableSettingsPanel();
  void SetHapticButtonState(bool isEnabled);
  void ShowConsentButtonIfItApplies();
  void OnLevelPass() { DisableSettingsPanel(); }
  void OnStageSuccess() { DisableSettingsPanel(); }
  void OnStageFail(bool, int) { DisableSettingsPanel(); }
  core::Subscriptions subscriptions_{*this};
};
