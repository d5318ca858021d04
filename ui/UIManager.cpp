#include "ui/UIManager.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "ads/GameAdManager.h"
#include "channels/CurrencyManagerChannels.h"
#include "channels/EnergyManagerChannels.h"
#include "channels/LevelManagerChannels.h"
#include "channels/SkinManagerChannels.h"
#include "channels/StageManagerChannels.h"
#include "core/BlackScreen.h"
#include "economy/CurrencyManager.h"
#include "economy/EnergyManager.h"
#include "economy/PanelNewSkinUnlock.h"
#include "economy/PanelSkins.h"
#include "economy/SkinManager.h"
#include "engine/runtime/Facades.h"
#include "engine/scene/World.h"
#include "engine/ui/Tweens.h"
#include "services/LightTick.h"
#include "services/PanelSettings.h"
#include "ui/DebugTools.h"

namespace {

// A missing reference is a fault of the scene, which the scene builders rule out; the screen still
// never follows a null one.
template <class T>
void Show(const engine::Ref<T>& widget, bool shown) {
  if (!widget) return;
  if constexpr (std::is_same_v<T, engine::GameObject>)
    widget->SetActive(shown);
  else
    widget->gameObject().SetActive(shown);
}

void Write(const engine::Ref<engine::Text>& label, std::string text) {
  if (label) label->text = std::move(text);
}

std::string Decimal(std::int64_t value) { return std::to_string(value); }

// At least two digits of minutes, exactly two of seconds: 04:05, 100:00.
std::string MinutesAndSeconds(std::int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string WholePercent(float fraction) { return Decimal(static_cast<std::int64_t>(fraction * 100)) + "%"; }

// "46.7%": a '.' whatever the process's locale says.
std::string OneDecimalPercent(float value) {
  char text[32];
  auto [end, fault] = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 1);
  if (fault != std::errc()) return "0.0%";
  *end++ = '%';
  return std::string(text, end);
}

// The gift is hidden up to and including this share, and the new skin is won from the other one on.
constexpr float kGiftShownAbove = 0.05f;
constexpr float kNewSkinFrom = 0.95f;
constexpr float kGiftSeconds = 1;
constexpr float kSkipButtonsDelay = 2;
constexpr float kHomeFade = 0.5f;
constexpr float kCounterButtonsAt = 3;  // seconds left on the resume counter

}  // namespace

// ---- Creation ----

void UIManager::Awake() {
  currencyManager = world().Service<CurrencyManager>();
  if (!currencyManager) currencyManager = world().FindObjectOfType<CurrencyManager>(true);
  energyManager = world().Service<EnergyManager>();
  if (!energyManager) energyManager = world().FindObjectOfType<EnergyManager>(true);
  if (!currencyManager || !energyManager)
    engine::Debug::LogError("screen: the scene lacks its money or energy manager; money reads 0 and energy is empty");
  JoinChannels();
  panels = {panelHome, panelMenu, panelGameplay, panelSuccess, panelFail, panelDirectFail};
  CloseAllPanels();
  if (QuestHolder) QuestHolder->DisableSet();
  ShowEnegyUIItemsForABTest();
  SettingsPanelABCheck();
  ShowDebugButtons();
}

void UIManager::JoinChannels() {
  subscriptions_.Join<&UIManager::OnLevelSelected>(LevelManagerChannels::OnLevelSelected, this);
  subscriptions_.Join<&UIManager::OnLevelGenerated>(StageManagerChannels::OnLevelGenerated, this);
  subscriptions_.Join<&UIManager::OnLevelStart>(StageManagerChannels::OnLevelStart, this);
  subscriptions_.Join<&UIManager::OnIntroAnimEnded>(StageManagerChannels::OnIntroAnimEnded, this);
  subscriptions_.Join<&UIManager::OnLevelPass>(StageManagerChannels::OnLevelPass, this);
  subscriptions_.Join<&UIManager::OnStageSuccess>(StageManagerChannels::OnStageSuccess, this);
  subscriptions_.Join<&UIManager::OnStageFail>(StageManagerChannels::OnStageFail, this);
  subscriptions_.Join<&UIManager::OnStartTransition>(StageManagerChannels::OnStartTransition, this);
  subscriptions_.Join<&UIManager::OnStopTransition>(StageManagerChannels::OnStopTransition, this);
  subscriptions_.Join<&UIManager::OnMoneyAmountUpdated>(CurrencyManagerChannels::OnMoneyAmountUpdated, this);
  subscriptions_.Join<&UIManager::OnEnergyAmountUpdated>(EnergyManagerChannels::OnEnergyAmountUpdated, this);
  subscriptions_.Join<&UIManager::OnEnergyFillCounterUpdated>(EnergyManagerChannels::OnEnergyFillCounterUpdated, this);
  subscriptions_.Join<&UIManager::OnOpenedNewSkinFromSkinRewardPanel>(SkinManagerChannels::OnOpenedNewSkinFromSkinRewardPanel, this);
}

// ---- Panels ----

// A panel outside the list is never opened by this: passing one closes all six.
void UIManager::OpenPanel(const engine::GameObject* panelToOpen) {
  for (auto& panel : panels)
    if (panel) panel->SetActive(panel.get() == panelToOpen);
}

void UIManager::CloseAllPanels() { OpenPanel(nullptr); }

std::int32_t UIManager::EnergyCount() { return energyManager ? energyManager->EnergyCount() : 0; }

void UIManager::ShowSkinsButtonActive() {
  if (btnSkins)
    if (auto* image = btnSkins->GetComponent<engine::Image>()) image->sprite = spriteSkinsActive;
  Show(objLockItems, false);
}

// ---- The sequence around a level ----

// The start flag reaches the screen through the stage flow's OnLevelStart, not from here.
void UIManager::OnLevelSelected(LevelSORef newLevelSO, int selectedLevelIndex, bool) {
  ++screenTurn_;
  currentLevelIndex = selectedLevelIndex;
  currentLevelSO = std::move(newLevelSO);
  WriteLevelNumbers(selectedLevelIndex);
  ResetStageImages();
}

// Entering the menu. A level selected with the start flag passes through here too, and the stage
// flow's OnLevelStart replaces the menu in the same raise, before anything is drawn.
void UIManager::OnLevelGenerated(int numberOfStages) {
  ++screenTurn_;
  ShowStageImages(numberOfStages);
  OnMenuPanelOpen.Raise();
  UpdateMenuPanelCurrencyText();
  CheckHomeABTest();
  Show(panelNoEnergyLeft, EnergyCount() == 0);
  CheckSkinAbTest();
  ShowSkinsButtonActive();
  isInMenu = true;
  OpenPanel(panelMenu.get());
}

// Raised at every stage start, between the stages of a level too: only the resume counter dies.
void UIManager::OnLevelStart() {
  ++screenTurn_;
  KillResumeCounter();
  isInMenu = false;
  OpenPanel(panelGameplay.get());
}

// The success label shows the money the player had during the level: the reward comes later.
void UIManager::OnLevelPass() {
  ++screenTurn_;
  UpdateSuccessPanelCurrenctText();
  ShowSkinRewardPercentage();
  OpenPanel(panelSuccess.get());
}

void UIManager::OnStartTransition(float transitionDuration) {
  if (blackScreen) blackScreen->StartBlackScreenTransition(transitionDuration);
}

void UIManager::OnStopTransition(float transitionDuration) {
  if (blackScreen) blackScreen->StopBlackScreenTransition(transitionDuration);
}

void UIManager::OnOpenedNewSkinFromSkinRewardPanel() { BtnNext(); }

// ---- Menu, home and overlays ----

// Without energy the menu shows the refill button instead, so this tap can only come from a script.
void UIManager::BtnTapToStart() {
  if (EnergyCount() <= 0) return;
  OnTapToStartButtonPressed.Raise();
  LightTick::Give();
}

// The two home routines are never cancelled; the black screen takes every tap while they run.
void UIManager::BtnHome() {
  ++screenTurn_;
  StartRoutine(CoOpenHomePanel());
  LightTick::Give();
}

void UIManager::BtnBackToMenu() {
  ++screenTurn_;
  StartRoutine(CoCloseHomePanel());
  LightTick::Give();
}

engine::Co UIManager::CoOpenHomePanel() {
  if (blackScreen) blackScreen->StartBlackScreenTransition(kHomeFade);
  engine::WaitForSeconds dark{kHomeFade};
  co_await dark;
  UpdateHomePanelCurrencyText();
  isInMenu = false;
  OpenPanel(panelHome.get());
  OnHomeButtonPressed.Raise();
  if (blackScreen) blackScreen->StopBlackScreenTransition(kHomeFade);
}

engine::Co UIManager::CoCloseHomePanel() {
  if (blackScreen) blackScreen->StartBlackScreenTransition(kHomeFade);
  engine::WaitForSeconds dark{kHomeFade};
  co_await dark;
  CheckSkinAbTest();
  ShowSkinsButtonActive();
  isInMenu = true;
  OpenPanel(panelMenu.get());
  OnMenuPanelOpen.Raise();
  if (blackScreen) blackScreen->StopBlackScreenTransition(kHomeFade);
}

void UIManager::BtnSkinsPanel() {
  UpdateSkinsPanelCurrencyText();
  if (panelSkins) panelSkins->OpenSkinPanel();
  OnSkinsButtonPressed.Raise();
  LightTick::Give();
}

void UIManager::BtnCloseSkinPanel() {
  if (panelSkins) panelSkins->CloseSkinPanel();
  LightTick::Give();
}

void UIManager::BtnOpenSettings() {
  if (panelSettings) panelSettings->EnableSettingsPanel();
  LightTick::Give();
}

void UIManager::OpenNoEnergyLeft() { Show(panelNoEnergyLeft, true); }

void UIManager::BtnNoThanksPanelNoEnergyLeft() {
  ++screenTurn_;
  Show(panelNoEnergyLeft, false);
  LightTick::Give();
}

// The tick comes at once, before any advert plays; an advert that is not ready never calls back.
// Asked for from the out-of-energy overlay or the menu's refill button, whichever is on top.
void UIManager::BtnWatchRewardedForEnergyFill() {
  auto self = RefTo(this);
  const bool overlay = panelNoEnergyLeft && panelNoEnergyLeft->activeInHierarchy();
  engine::GameObject* panel = overlay ? panelNoEnergyLeft.get() : panelMenu.get();
  engine::GameObject* face = overlay ? world().FindObject("btnWatchRewardedForEnergyFill")
                                     : btnMenuPanelRefill ? &btnMenuPanelRefill->gameObject() : nullptr;
  const std::uint64_t askedOn = screenTurn_;
  GameAdManager::Asker asker{[self, askedOn] { return self && self->StillOnTurn(askedOn); }, panel, face};
  GameAdManager::DisplayRewarded("RefillEnergy", std::move(asker), GameAdManager::RewardedCallback(this, [self](bool watched) {
    if (!self || !watched) return;
    OnWatchedAdForRefillEnergy.Raise();
    Show(self->panelNoEnergyLeft, self->EnergyCount() == 0);
  }));
  LightTick::Give();
}

// ---- Question and answers ----

void UIManager::OnIntroAnimEnded(int currentStageIndex) {
  if (!currentLevelSO || currentStageIndex < 0 || currentStageIndex >= static_cast<int>(currentLevelSO->stages.size())) {
    engine::Debug::LogError("screen: the level shown has no stage " + Decimal(currentStageIndex) + " to ask about");
    return;
  }
  const Stage& stage = currentLevelSO->stages[static_cast<std::size_t>(currentStageIndex)];
  askedStage_ = currentStageIndex;
  Write(txtQuest, stage.questText);
  Write(txtAnswer1, stage.answer1Text);
  Write(txtAnswer2, stage.answer2Text);
  Show(btnAnswer3, stage.hasThirdAnswer);
  if (stage.hasThirdAnswer) Write(txtAnswer3, stage.answer3Text);
  if (stage.hasRewardedAnswer) {
    Write(txtRewardedAnswer, stage.rewardedAnswerText);
    if (stage.rewardedAnswerSprite && imgRewardedAnwerPic) imgRewardedAnwerPic->sprite = stage.rewardedAnswerSprite;
    Show(imgRewardedAnwerPic, stage.rewardedAnswerSprite != nullptr);
  }
  Show(btnRewardedAnswer, stage.hasRewardedAnswer);
  // The buttons come alive only once the slide-in has ended.
  if (QuestHolder) QuestHolder->EnableSet();
}

void UIManager::BtnAnswer1() {
  ++screenTurn_;
  if (QuestHolder) QuestHolder->DisableSet();
  MarkAnswer(0, IsRightAnswer(1));
  OnAnswer1ButtonPressed.Raise();
  LightTick::Give();
}

void UIManager::BtnAnswer2() {
  ++screenTurn_;
  if (QuestHolder) QuestHolder->DisableSet();
  MarkAnswer(1, IsRightAnswer(2));
  OnAnswer2ButtonPressed.Raise();
  LightTick::Give();
}

void UIManager::BtnAnswer3() {
  ++screenTurn_;
  if (QuestHolder) QuestHolder->DisableSet();
  MarkAnswer(2, IsRightAnswer(3));
  OnAnswer3ButtonPressed.Raise();
  LightTick::Give();
}

// The question stays answerable while the advert plays, and after one that was not watched.
// Its reward is for the question it was asked on: one answered meanwhile (in the paused second
// after the advert, or after it) keeps its answer.
void UIManager::BtnAnswerReward() {
  auto self = RefTo(this);
  const std::uint64_t askedOn = screenTurn_;
  GameAdManager::Asker asker{[self, askedOn] { return self && self->StillOnTurn(askedOn); }, panelGameplay.get(),
                             btnRewardedAnswer.get()};
  GameAdManager::DisplayRewarded("RewardedAnswer", std::move(asker), GameAdManager::RewardedCallback(this, [self](bool watched) {
    if (!self || !watched) return;
    if (self->QuestHolder) self->QuestHolder->DisableSet();
    self->MarkAnswer(3, true);
    OnAnswerRewardButtonPressed.Raise();
  }));
}

// The stage flow's own rule: answer 3 always fails; answers 1 and 2 pass when the stage names
// neither or names that one.
bool UIManager::IsRightAnswer(int answer) const {
  if (!currentLevelSO || askedStage_ < 0 || askedStage_ >= static_cast<int>(currentLevelSO->stages.size())) return false;
  const int right = currentLevelSO->stages[static_cast<std::size_t>(askedStage_)].rightAnswer;
  return answer != 3 && (right == 0 || right == answer);
}

void UIManager::MarkAnswer(std::size_t answer, bool right) {
  if (answer < answerMarks.size() && answerMarks[answer]) answerMarks[answer]->Mark(right);
}

// ---- Stage marks ----

void UIManager::ResetStageImages() {
  for (auto& mark : imgStages)
    if (mark) mark->sprite = unfinishedStageSprite;
  currentStage = 0;
}

void UIManager::ShowStageImages(int numberOfStages) {
  for (std::size_t i = 0; i < imgStages.size(); ++i) Show(imgStages[i], static_cast<std::int64_t>(i) < numberOfStages);
}

void UIManager::OnStageSuccess() { PassStageImages(); }

// A level with more stages than marks passes no mark beyond the last one.
void UIManager::PassStageImages() {
  if (currentStage >= 0 && currentStage < static_cast<std::int32_t>(imgStages.size()))
    if (auto& mark = imgStages[static_cast<std::size_t>(currentStage)]) mark->sprite = finishedStageSprite;
  if (currentStage < INT32_MAX) ++currentStage;
}

// ---- Success panel ----

void UIManager::ShowSuccessButtons(bool shown) {
  Show(btnNoThanks, shown);
  Show(btnMenuSuccessPanel, shown);
  Show(btn4XMoney, shown);
}

// Neither the 2-second routine nor the gift's tweens are cancelled when the player leaves the
// panel: late, they only show buttons on a closed panel.
void UIManager::ShowSkinRewardPercentage() {
  SkinManager* skins = SkinManager::instance.get();
  const float p = skins ? skins->GetRewardGiftPersentage() : 0;
  const float q = skins ? skins->GetPreviousRewardGitPersentage() : 0;
  if (p <= kGiftShownAbove) {
    Show(objGiftParent, false);
    StartRoutine(ShowSkipButtonsWithDelay());
    return;
  }
  Show(objGiftParent, true);
  ShowSuccessButtons(false);
  if (imgGift) imgGift->SetFill(q);
  Write(txtGiftPercentage, WholePercent(q));
  if (txtGiftPercentage) {
    engine::Text* label = txtGiftPercentage.get();
    const float from = static_cast<float>(static_cast<std::int64_t>(q * 100));
    const float to = static_cast<float>(static_cast<std::int64_t>(p * 100));
    engine::tweens::Float(world(), label->life(), from, to, kGiftSeconds, [label](float v) { label->text = OneDecimalPercent(v); })
        .OnComplete([label, p] { label->text = WholePercent(p); });
  }
  auto self = RefTo(this);
  auto filled = [self, p] {
    if (!self) return;
    if (p >= kNewSkinFrom && self->panelNewSkinUnlock) self->panelNewSkinUnlock->OpenPanel();
    self->ShowSuccessButtons(true);
  };
  if (imgGift)
    engine::tweens::Fill(imgGift.get(), p, kGiftSeconds).OnComplete(filled);
  else
    filled();
}

// The multiplied-reward button is not this routine's business.
engine::Co UIManager::ShowSkipButtonsWithDelay() {
  Show(btnNoThanks, false);
  Show(btnMenuSuccessPanel, false);
  engine::WaitForSeconds delay{kSkipButtonsDelay};
  co_await delay;
  Show(btnNoThanks, true);
  Show(btnMenuSuccessPanel, true);
}

// The money first, then the transition.
void UIManager::BtnNext() {
  ++screenTurn_;
  const int before = currencyManager ? currencyManager->money : 0;
  OnGetNormalReward.Raise();
  CountUpSuccessMoney(before);
  OnNextButtonPressed.Raise();
  LightTick::Give();
}

void UIManager::BtnMenuSuccessPanel() {
  ++screenTurn_;
  const int before = currencyManager ? currencyManager->money : 0;
  OnGetNormalReward.Raise();
  CountUpSuccessMoney(before);
  OnMenuSuccessPanelButtonPressed.Raise();
  LightTick::Give();
}

// The multiplied reward replaces the normal one; an advert not watched leaves the panel as it is.
// A reward that comes after the player left the panel (no thanks, menu) is not paid: the level's
// money is paid already and the next level is on its way.
void UIManager::Btn2XRewardButton() {
  auto self = RefTo(this);
  const std::uint64_t askedOn = screenTurn_;
  GameAdManager::Asker asker{[self, askedOn] { return self && self->StillOnTurn(askedOn); }, panelSuccess.get(),
                             btn4XMoney ? &btn4XMoney->gameObject() : nullptr};
  GameAdManager::DisplayRewarded("RewardButton2X", std::move(asker), GameAdManager::RewardedCallback(this, [self](bool watched) {
    if (!self || !watched) return;
    const int before = self->currencyManager ? self->currencyManager->money : 0;
    OnGet2XReward.Raise();
    self->CountUpSuccessMoney(before);
    OnNextButtonPressed.Raise();
  }));
}

// ---- Fail panels ----

void UIManager::OnStageFail(bool canContinue, int failStageCount) {
  ++screenTurn_;
  if (failStageCount == 0) {
    Show(restartDirectFailPanel, false);
    Show(BtnMenuInDirectFailPanel, false);
    OpenPanel(panelDirectFail.get());
    StartRoutine(CoStartDirectFailPanelCloseDelay(delayForPanel));
  } else if (canContinue) {
    // Decided at every opening: paying into a negative balance is not on offer. The price is
    // written at every opening too, so the dead button reads the price it would ask.
    const bool canPay = currencyManager && currencyManager->CanUseContinueButton();
    if (currencyManager) Write(txtContinueWithMoneyAmount, Decimal(currencyManager->GetMoneyAmountForContinueButton()));
    if (btnContinueWithMoney) btnContinueWithMoney->interactable = canPay;
    Show(objNotEnoughMoney, !canPay);
    Show(txtContinueWithMoneyCaption, canPay);
    OpenPanel(panelFail.get());
    StartResumeCounter();
  } else {
    Show(BtnMenuInDirectFailPanel, true);
    Show(restartDirectFailPanel, true);
    OpenPanel(panelDirectFail.get());
  }
}

engine::Co UIManager::CoStartDirectFailPanelCloseDelay(float delay) {
  engine::WaitForSeconds shown{delay};
  co_await shown;
  if (EnergyCount() <= 0)
    OnMenuFailPanelButtonPressed.Raise();
  else
    OnDirectFailPanelDelayIsDone.Raise();
}

void UIManager::StartResumeCounter() {
  KillResumeCounter();
  Show(btnMenuInFailPanel, false);
  Show(btnRestartInFailPanel, false);
  // Each counter shows its two buttons once; the flag lives as long as the counter's tween.
  auto buttonsHidden = std::make_shared<bool>(true);
  counterTwenner = engine::tweens::Float(world(), life(), 1, 0, secondsForCounter,
                                         [this, buttonsHidden](float v) { OnResumeCounterStep(v, *buttonsHidden); });
  counterTwenner.SetEase(engine::Ease::Linear).OnComplete([this] { OnResumeCounterEnd(); });
}

void UIManager::OnResumeCounterStep(float v, bool& buttonsHidden) {
  const float secondsLeft = secondsForCounter * v;
  if (imgResumeCounter) imgResumeCounter->SetFill(v);
  Write(txtRemainingSecondsCounter, Decimal(static_cast<std::int64_t>(std::ceil(secondsLeft))));
  if (secondsLeft <= kCounterButtonsAt && buttonsHidden) {
    Show(btnMenuInFailPanel, true);
    Show(btnRestartInFailPanel, true);
    buttonsHidden = false;
  }
}

void UIManager::OnResumeCounterEnd() {
  ++screenTurn_;
  if (EnergyCount() <= 0)
    OnMenuFailPanelButtonPressed.Raise();
  else
    OnResumeCounterTimeIsUp.Raise();
}

// Without its completion: the counter's end must not act after a restart, a menu or a continue.
void UIManager::KillResumeCounter() { counterTwenner.Kill(false); }

// The counter runs on until the advert's replay raises OnLevelStart. The stage flow asks for the
// advert; the panel and the button are the screen's to withhold.
void UIManager::BtnSkipWithVideo() {
  OnSkipWithVideoButtonPressed.Raise();
  GameAdManager::Withhold("ContinueButton", panelFail.get(), world().FindObject("btnSkipWithVideo"));
  LightTick::Give();
}

// The button is dead when the player cannot pay; a call that comes anyway pays nothing.
void UIManager::BtnContinueWithMoney() {
  if (!currencyManager || !currencyManager->CanUseContinueButton()) return;
  OnContinueWithMoneyButtonPressed.Raise();
  LightTick::Give();
}

// Without energy a restart would fail at once: the player goes to the menu instead.
void UIManager::BtnRestart() {
  if (EnergyCount() <= 0) return BtnMenuFailPanel();
  ++screenTurn_;
  KillResumeCounter();
  OnRestartButtonPressed.Raise();
  LightTick::Give();
}

void UIManager::BtnMenuFailPanel() {
  ++screenTurn_;
  KillResumeCounter();
  OnMenuFailPanelButtonPressed.Raise();
  LightTick::Give();
}

// ---- Counters ----

void UIManager::WriteLevelNumbers(int selectedLevelIndex) {
  const std::string number = Decimal(std::int64_t{selectedLevelIndex} + 1);
  const std::string next = Decimal(std::int64_t{selectedLevelIndex} + 2);
  Write(txtMenuLevel, number);
  Write(txtGameplayCurrentLevel, number);
  Write(txtMenuNextLevel, next);
  Write(txtGameplayNextLevel, next);
}

void UIManager::UpdateMenuPanelCurrencyText() { Write(txtCurrencyMenu, Decimal(currencyManager ? currencyManager->money : 0)); }
void UIManager::UpdateHomePanelCurrencyText() { Write(txtCurrencyHome, Decimal(currencyManager ? currencyManager->money : 0)); }
void UIManager::UpdateSkinsPanelCurrencyText() { Write(txtCurrencySkins, Decimal(currencyManager ? currencyManager->money : 0)); }
void UIManager::UpdateSuccessPanelCurrenctText() {
  Write(txtCurrencySuccess, Decimal(currencyManager ? currencyManager->money : 0));
}

// The paid reward counted into the success label, while the panel still shows.
void UIManager::CountUpSuccessMoney(int before) {
  if (!successCountUp || !currencyManager || !panelSuccess || !panelSuccess->activeInHierarchy()) return;
  successCountUp->CountUp(before, currencyManager->money);
}

// The skins and success labels keep their own times of writing.
void UIManager::OnMoneyAmountUpdated(int moneyAmount) {
  Write(txtCurrencyMenu, Decimal(moneyAmount));
  Write(txtCurrencyHome, Decimal(moneyAmount));
}

void UIManager::OnEnergyAmountUpdated(int currentEnergyAmount, int maxEnergyAmount, bool hasEnergy) {
  if (imgMenuEnergyAmount)
    imgMenuEnergyAmount->SetFill(static_cast<float>(currentEnergyAmount) / static_cast<float>(maxEnergyAmount));
  const std::string amount = Decimal(currentEnergyAmount) + "/" + Decimal(maxEnergyAmount);
  Write(txtMenuEnergyAmount, amount);
  Write(txtGameplayEnergyAmount, amount);
  Write(txtDirectEnergyAmount, "YOU HAVE " + Decimal(currentEnergyAmount));
  Show(btnMenuPanelRefill, !hasEnergy);
  Show(btnTapToStart, hasEnergy);
  // A unit back (the clock, a continue) ends the out-of-energy offer: the menu's start shows instead.
  if (hasEnergy) Show(panelNoEnergyLeft, false);
  if (currentEnergyAmount == maxEnergyAmount)
    Write(txtMenuRemainingTime, "FULL");
  else
    Show(txtMenuRemainingTime, true);
}

// Only the menu's label says FULL; the out-of-energy label keeps its last time.
void UIManager::OnEnergyFillCounterUpdated(int remainingTimeInSeconds, bool energyNotFull) {
  if (!energyNotFull) return Write(txtMenuRemainingTime, "FULL");
  const std::string time = MinutesAndSeconds(remainingTimeInSeconds);
  Write(txtMenuRemainingTime, time);
  Write(txtMenuRemainingTimeInNoEnergyLeftPanel, time);
}

// ---- Fixed variants and debug buttons ----

void UIManager::ShowEnegyUIItemsForABTest() {
  Show(objMenuEnergyAmountParent, true);
  Show(objGameplayEnergyAmountParent, true);
  Show(objDirectFailRemainingEnergy, true);
}

void UIManager::SettingsPanelABCheck() {
  Show(btnSettingsMenu, true);
  Show(btnSettingsGameplay, true);
}

void UIManager::CheckHomeABTest() {
  Show(btnHome, true);
  Show(objMenuCurrency, true);
}

void UIManager::CheckSkinAbTest() { Show(btnSkins, true); }

// Other builds leave them as the scene has them: hidden.
void UIManager::ShowDebugButtons() {
  if (!engine::Application::isDevelopmentBuild()) return;
  Show(mediationDebugButton, true);
  Show(abDebugButton, true);
}

void UIManager::BtnABTestDebugger() { DebugTools::ShowABTestPanel(); }
void UIManager::BtnMediationDebugger() { DebugTools::ShowMediationDebugger(); }
