#pragma once
// The rating prompt, once in the life of an installation: at the start of the first level's third
// stage (stage index 2) the panel opens and "ShowedRateUs" is written at once, before the player
// answers, so closing it in any way or quitting never brings it back. Three stars or more open the
// game's store page; any rating then closes the panel and writes "ShowedRatePanel". The stage flow
// runs on under the panel.
//
// The store address is configuration (checked at start to be an http or https address). If the
// system refuses to open it, the panel still closes and the log says so.
#include <cstdint>
#include <string>

#include "core/LevelManager.h"
#include "core/StageManager.h"
#include "core/Subscriptions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "services/PanelRateUsAndroid.h"

class RateUsManager : public engine::Component {
 public:
  engine::Ref<PanelRateUsAndroid> panelRateUsAndroid;
  engine::Ref<LevelManager> levelManager;
  engine::Ref<StageManager> stageManager;
  std::int32_t currentStarValue = 1;
  std::string storeUrl;  // the game's store page

 protected:
  void Awake() override;
  void Start() override;

 private:
  void OnStageGenerated();
  void ShowRateUsPanel();
  void OnRateStartButtonPressed(int selectedStarID);
  void OnRateUsButtonPressed();
  void OnNoThanksButtonPressed();
  void OpenStorePage();
  core::Subscriptions subscriptions_{*this};
};
