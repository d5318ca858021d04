#include "app/scene/FailPanelsBuilder.h"

#include "app/config/ScreenIcons.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/UIManager.h"

namespace app {

namespace {

// The panels' buttons keep to the bottom bands, the counter to the top: the hero stays in view.
constexpr engine::Vec2 kBottom{0.5f, 0}, kCentre{0.5f, 0.5f}, kTop{0.5f, 1};

void BuildFailPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons) {
  engine::GameObject* panel = Panel(b, "panelFail", safeArea);
  ui.panelFail = panel;
  Edged(Label(b, "txtFailed", panel, {{0.5f, 1}, {0, -260}, {900, 160}}, "CONTINUE?", 90));
  // Beside the title, clear of the hero, who stands in the middle of the stage.
  auto* dial = Picture(b, "imgResumeCounter", panel, {kTop, {370, -470}, {240, 240}}, colors::kAction);
  dial->raycastTarget = false;
  ui.imgResumeCounter = dial;
  ui.txtRemainingSecondsCounter = Label(b, "txtRemainingSecondsCounter", &dial->gameObject(), {kCentre, {0, 0}, {220, 180}}, "", 100);
  ui.btnContinueWithMoney = ButtonAt(b, "btnContinueWithMoney", panel, {kBottom, {0, 500}, {720, 180}}, colors::kMoney, "",
                                     Calls(&ui, &UIManager::BtnContinueWithMoney));
  // "CONTINUE" and the price with its coin: what the tap costs (the screen writes the price only
  // when the player can pay; a dead button shows grey).
  engine::GameObject* pay = &ui.btnContinueWithMoney->gameObject();
  engine::Text* caption = Label(b, "txtContinueWithMoneyCaption", pay, {kCentre, {-120, 0}, {400, 140}}, "CONTINUE", 52);
  caption->color = colors::kInk;
  ui.txtContinueWithMoneyCaption = &caption->gameObject();
  // Why the button is dead, in the caption's place while the player cannot pay; the price stays.
  engine::Text* reason = Label(b, "txtNotEnoughMoney", pay, {kCentre, {-120, 0}, {400, 140}}, "NOT ENOUGH MONEY", 46);
  reason->color = colors::kInk;
  reason->gameObject().SetActive(false);
  ui.objNotEnoughMoney = &reason->gameObject();
  Icon(b, "imgContinueWithMoneyCoin", pay, {kCentre, {135, 0}, {64, 64}}, icons.coin);
  ui.txtContinueWithMoneyAmount = Label(b, "txtContinueWithMoneyAmount", pay, {kCentre, {250, 0}, {150, 140}}, "", 56);
  ui.txtContinueWithMoneyAmount->color = colors::kInk;
  engine::Button* video = ButtonAt(b, "btnSkipWithVideo", panel, {kBottom, {0, 300}, {720, 180}}, colors::kAdvert, "CONTINUE WITH VIDEO",
                                   Calls(&ui, &UIManager::BtnSkipWithVideo));
  MarkAdvert(b, &video->gameObject(), icons.advert);
  ui.btnRestartInFailPanel = ButtonAt(b, "btnRestartInFailPanel", panel, {kBottom, {-260, 110}, {480, 160}}, colors::kQuiet,
                                      "RESTART", Calls(&ui, &UIManager::BtnRestart));
  ui.btnMenuInFailPanel = ButtonAt(b, "btnMenuInFailPanel", panel, {kBottom, {260, 110}, {480, 160}}, colors::kQuiet, "MENU",
                                   Calls(&ui, &UIManager::BtnMenuFailPanel));
}

void BuildDirectFailPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons) {
  engine::GameObject* panel = Panel(b, "panelDirectFail", safeArea);
  ui.panelDirectFail = panel;
  Edged(Label(b, "txtDirectFailed", panel, {{0.5f, 1}, {0, -260}, {900, 160}}, "FAILED", 90));
  // The energy left, just above the choice it bears on, in the bottom bands: on a short screen the
  // top's room is the hero's.
  ui.txtDirectEnergyAmount = AmountBox(b, "objDirectFailRemainingEnergy", "txtDirectEnergyAmount", panel, {kBottom, {0, 320}, {560, 140}},
                                       icons.energy, "", 56);
  ui.objDirectFailRemainingEnergy = ui.txtDirectEnergyAmount->gameObject().parent();
  ui.restartDirectFailPanel = ButtonAt(b, "restartDirectFailPanel", panel, {kBottom, {-260, 110}, {480, 160}}, colors::kPlay,
                                       "RESTART", Calls(&ui, &UIManager::BtnRestart));
  ui.BtnMenuInDirectFailPanel = ButtonAt(b, "BtnMenuInDirectFailPanel", panel, {kBottom, {260, 110}, {480, 160}},
                                         colors::kQuiet, "MENU", Calls(&ui, &UIManager::BtnMenuFailPanel));
}

}  // namespace

void BuildFailPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const FailPanelsConfig& config,
                     const ScreenIcons& icons) {
  BuildFailPanel(b, safeArea, ui, icons);
  BuildDirectFailPanel(b, safeArea, ui, icons);
  ui.secondsForCounter = config.secondsForCounter;
  ui.delayForPanel = config.delayForPanel;
}

}  // namespace app
