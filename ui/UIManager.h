#pragma once
// The screen controller: the one component that decides which full-screen panel is open (home,
// menu, gameplay, success, fail, direct fail), fills the in-level screens (question, answers, stage
// marks, the success panel, the fail panels and their timers), writes the level numbers, money and
// energy, and turns the player's taps into the UI's channels, to which the stage flow, money and
// energy react. It sits on the canvas of the game scene; the scene wires each button to its Btn…
// handler. Every handler ends with the light tick unless it says otherwise.
//
// Deliberate departures: the continue-with-money button is dead whenever the fail panel opens
// while the player cannot pay (and the handler refuses to pay into a negative balance); a level with
// more stages than marks passes no mark beyond the last; a new resume counter stops one still
// running, so an orphaned counter can never restart the level.
#include <cstdint>
#include <memory>
#include <vector>

#include "channels/UIManagerChannels.h"
#include "content/LevelSO.h"
#include "core/Subscriptions.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/AnswerMark.h"
#include "ui/RewardCountUp.h"
#include "ui/UISet.h"

// Held by reference only; the controller's source reads them.
class BlackScreen;
class CurrencyManager;
class EnergyManager;
class PanelNewSkinUnlock;
class PanelSkins;
class PanelSettings;

class UIManager : public engine::Component, public UIManagerChannels {
 public:
  // The six full-screen panels, and the overlays this controller opens.
  engine::Ref<engine::GameObject> panelHome;
  engine::Ref<engine::GameObject> panelMenu;
  engine::Ref<engine::GameObject> panelGameplay;
  engine::Ref<engine::GameObject> panelSuccess;
  engine::Ref<engine::GameObject> panelFail;
  engine::Ref<engine::GameObject> panelDirectFail;
  engine::Ref<PanelSkins> panelSkins;
  engine::Ref<PanelNewSkinUnlock> panelNewSkinUnlock;
  engine::Ref<PanelSettings> panelSettings;
  // Money and level numbers.
  engine::Ref<engine::Text> txtCurrencyHome;
  engine::Ref<engine::Text> txtCurrencySkins;
  engine::Ref<engine::Text> txtMenuLevel;
  engine::Ref<engine::Text> txtMenuNextLevel;
  engine::Ref<engine::Text> txtCurrencyMenu;
  // The menu.
  engine::Ref<engine::Button> btnTapToStart;
  engine::Ref<engine::Button> btnHome;
  engine::Ref<engine::Button> btnSkins;
  engine::SpriteRef spriteSkinsActive;
  engine::Ref<engine::GameObject> objLockItems;
  engine::Ref<engine::GameObject> objMenuCurrency;
  engine::Ref<engine::Button> btnSettingsMenu;
  engine::Ref<engine::Text> txtGameplayCurrentLevel;
  engine::Ref<engine::Text> txtGameplayNextLevel;
  engine::Ref<engine::Button> btnSettingsGameplay;
  // Stage marks.
  std::vector<engine::Ref<engine::Image>> imgStages;
  engine::SpriteRef unfinishedStageSprite;
  engine::SpriteRef finishedStageSprite;
  std::int32_t currentStage = 0;
  // The success panel and its gift.
  engine::Ref<engine::Text> txtCurrencySuccess;
  // Counts txtCurrencySuccess up to the new balance when the reward is paid (only a look).
  engine::Ref<RewardCountUp> successCountUp;
  // The right/wrong marks of answers 1, 2, 3 and the rewarded answer, in that order (only a look).
  std::vector<engine::Ref<AnswerMark>> answerMarks;
  // Continue-with-money's caption, and the reason that takes its place while the player cannot pay
  // (only a look).
  engine::Ref<engine::GameObject> txtContinueWithMoneyCaption;
  engine::Ref<engine::GameObject> objNotEnoughMoney;
  engine::Ref<engine::Button> btnNoThanks;
  engine::Ref<engine::Button> btnMenuSuccessPanel;
  engine::Ref<engine::Button> btn4XMoney;
  engine::Ref<engine::GameObject> objGiftParent;
  engine::Ref<engine::Image> imgGift;
  engine::Ref<engine::Text> txtGiftPercentage;
  // The fail panels.
  engine::Ref<engine::Text> txtContinueWithMoneyAmount;
  // Not named by the panel flow: the button made dead when the player cannot pay the continue.
  engine::Ref<engine::Button> btnContinueWithMoney;
  engine::Ref<engine::Button> btnMenuInFailPanel;
  engine::Ref<engine::Button> btnRestartInFailPanel;
  engine::Ref<engine::Image> imgResumeCounter;
  engine::Ref<engine::Text> txtRemainingSecondsCounter;
  float secondsForCounter = 0;  // set in the scene
  engine::Tween counterTwenner;
  engine::Ref<engine::Button> BtnMenuInDirectFailPanel;
  engine::Ref<engine::Button> restartDirectFailPanel;
  float delayForPanel = 3;
  // The question set.
  engine::Ref<UISet> QuestHolder;
  engine::Ref<engine::Text> txtQuest;
  engine::Ref<engine::Text> txtAnswer1;
  engine::Ref<engine::Text> txtAnswer2;
  engine::Ref<engine::GameObject> btnAnswer3;
  engine::Ref<engine::Text> txtAnswer3;
  engine::Ref<engine::GameObject> btnRewardedAnswer;
  engine::Ref<engine::Text> txtRewardedAnswer;
  engine::Ref<engine::Image> imgRewardedAnwerPic;
  // Energy.
  engine::Ref<engine::GameObject> panelNoEnergyLeft;
  engine::Ref<engine::Button> btnMenuPanelRefill;
  engine::Ref<engine::Image> imgMenuEnergyAmount;
  engine::Ref<engine::Text> txtMenuEnergyAmount;
  engine::Ref<engine::Text> txtMenuRemainingTime;
  engine::Ref<engine::Text> txtMenuRemainingTimeInNoEnergyLeftPanel;
  engine::Ref<engine::Text> txtGameplayEnergyAmount;
  engine::Ref<engine::Text> txtDirectEnergyAmount;
  engine::Ref<engine::GameObject> objMenuEnergyAmountParent;
  engine::Ref<engine::GameObject> objGameplayEnergyAmountParent;
  engine::Ref<engine::GameObject> objDirectFailRemainingEnergy;
  engine::Ref<BlackScreen> blackScreen;
  engine::Ref<engine::GameObject> abDebugButton;
  engine::Ref<engine::GameObject> mediationDebugButton;
  // Found or made on creation.
  engine::Ref<CurrencyManager> currencyManager;
  engine::Ref<EnergyManager> energyManager;
  LevelSORef currentLevelSO;
  std::vector<engine::Ref<engine::GameObject>> panels;
  std::int32_t currentLevelIndex = 0;
  bool isInMenu = false;

  // Channel listeners.
  void OnLevelSelected(LevelSORef newLevelSO, int selectedLevelIndex, bool startLevel);
  void OnLevelGenerated(int numberOfStages);
  void OnLevelStart();
  void OnIntroAnimEnded(int currentStageIndex);
  void OnLevelPass();
  void OnStageSuccess();
  void OnStageFail(bool canContinue, int failStageCount);
  void OnStartTransition(float transitionDuration);
  void OnStopTransition(float transitionDuration);
  void OnMoneyAmountUpdated(int moneyAmount);
  void OnEnergyAmountUpdated(int currentEnergyAmount, int maxEnergyAmount, bool hasEnergy);
  void OnEnergyFillCounterUpdated(int remainingTimeInSeconds, bool energyNotFull);
  void OnOpenedNewSkinFromSkinRewardPanel();

  // Button handlers of the menu, home and overlays.
  void BtnTapToStart();
  void BtnHome();
  void BtnBackToMenu();
  void BtnSkinsPanel();
  void BtnCloseSkinPanel();
  void BtnOpenSettings();
  void BtnNoThanksPanelNoEnergyLeft();
  void BtnWatchRewardedForEnergyFill();
  // The out-of-energy offer, for a start asked for elsewhere (the level select) without energy.
  void OpenNoEnergyLeft();
  // Button handlers of the level: answers, success and fail panels.
  void BtnAnswer1();
  void BtnAnswer2();
  void BtnAnswer3();
  void BtnAnswerReward();
  void BtnNext();
  void BtnMenuSuccessPanel();
  void Btn2XRewardButton();
  void BtnSkipWithVideo();
  void BtnContinueWithMoney();
  void BtnRestart();
  void BtnMenuFailPanel();
  // Development builds only; no tick.
  void BtnABTestDebugger();
  void BtnMediationDebugger();

 protected:
  void Awake() override;

 private:
  void JoinChannels();
  void OpenPanel(const engine::GameObject* panelToOpen);
  void CloseAllPanels();
  void ShowSkinsButtonActive();
  std::int32_t EnergyCount();
  engine::Co CoOpenHomePanel();
  engine::Co CoCloseHomePanel();
  // Stage marks.
  void ResetStageImages();
  void ShowStageImages(int numberOfStages);
  void PassStageImages();
  // Success panel.
  void ShowSkinRewardPercentage();
  engine::Co ShowSkipButtonsWithDelay();
  void ShowSuccessButtons(bool shown);
  // Fail panels.
  void StartResumeCounter();
  void OnResumeCounterStep(float v, bool& buttonsHidden);
  void OnResumeCounterEnd();
  void KillResumeCounter();
  engine::Co CoStartDirectFailPanelCloseDelay(float delay);
  // Counters and fixed variants.
  void WriteLevelNumbers(int selectedLevelIndex);
  void UpdateMenuPanelCurrencyText();
  void CountUpSuccessMoney(int before);
  void MarkAnswer(std::size_t answer, bool right);
  bool IsRightAnswer(int answer) const;
  void UpdateHomePanelCurrencyText();
  void UpdateSkinsPanelCurrencyText();
  void UpdateSuccessPanelCurrenctText();
  void ShowEnegyUIItemsForABTest();
  void SettingsPanelABCheck();
  void CheckHomeABTest();
  void CheckSkinAbTest();
  void ShowDebugButtons();

  // A rewarded advert asked for by this screen pays only while the screen has not moved on:
  // every change of panel, answer and leaving tap moves this on.
  std::uint64_t screenTurn_ = 0;
  int askedStage_ = -1;  // the stage whose question shows, for the answer's mark
  bool StillOnTurn(std::uint64_t askedOn) const { return screenTurn_ == askedOn; }

  core::Subscriptions subscriptions_{*this};
};
