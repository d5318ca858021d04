#include "app/scene/FailPanelsBuilder.h"

#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/UIManager.h"

namespace app {

namespace {

constexpr engine::Vec2 kBottom{0.5f, 0}, kCentre{0.5f, 0.5f};

void BuildFailPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui) {
  engine::GameObject* panel = Panel(b, "panelFail", safeArea);
  ui.panelFail = panel;
  Label(b, "txtFailed", panel, {{0.5f, 1}, {0, -260}, {900, 160}}, "CONTINUE?", 90);
  auto* dial = Picture(b, "imgResumeCounter", panel, {kCentre, {0, 350}, {360, 360}}, colors::kAction);
  dial->raycastTarget = false;
  ui.imgResumeCounter = dial;
  ui.txtRemainingSecondsCounter = Label(b, "txtRemainingSecondsCounter", &dial->gameObject(), {kCentre, {0, 0}, {300, 200}}, "", 120);
  ui.btnContinueWithMoney = ButtonAt(b, "btnContinueWithMoney", panel, {kBottom, {0, 920}, {720, 200}}, colors::kMoney, "",
                                     Calls(&ui, &UIManager::BtnContinueWithMoney));
  ui.txtContinueWithMoneyAmount =
      Label(b, "txtContinueWithMoneyAmount", &ui.btnContinueWithMoney->gameObject(), {kCentre, {0, 0}, {680, 180}}, "", 56);
  ButtonAt(b, "btnSkipWithVideo", panel, {kBottom, {0, 680}, {720, 200}}, colors::kAdvert, "CONTINUE WITH VIDEO",
           Calls(&ui, &UIManager::BtnSkipWithVideo));
  ui.btnRestartInFailPanel = ButtonAt(b, "btnRestartInFailPanel", panel, {kBottom, {0, 420}, {500, 160}}, colors::kQuiet,
                                      "RESTART", Calls(&ui, &UIManager::BtnRestart));
  ui.btnMenuInFailPanel = ButtonAt(b, "btnMenuInFailPanel", panel, {kBottom, {0, 220}, {500, 160}}, colors::kQuiet, "MENU",
                                   Calls(&ui, &UIManager::BtnMenuFailPanel));
}

void BuildDirectFailPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui) {
  engine::GameObject* panel = Panel(b, "panelDirectFail", safeArea);
  ui.panelDirectFail = panel;
  Label(b, "txtDirectFailed", panel, {{0.5f, 1}, {0, -260}, {900, 160}}, "FAILED", 90);
  auto energy = Placed(b, "objDirectFailRemainingEnergy", panel, {kCentre, {0, 250}, {520, 140}})
                    .With<engine::Image>(Tinted(colors::kCard));
  ui.objDirectFailRemainingEnergy = energy.object();
  ui.txtDirectEnergyAmount = Label(b, "txtDirectEnergyAmount", energy, {kCentre, {0, 0}, {500, 120}}, "", 56);
  ui.restartDirectFailPanel = ButtonAt(b, "restartDirectFailPanel", panel, {kBottom, {0, 420}, {500, 160}}, colors::kPlay,
                                       "RESTART", Calls(&ui, &UIManager::BtnRestart));
  ui.BtnMenuInDirectFailPanel = ButtonAt(b, "BtnMenuInDirectFailPanel", panel, {kBottom, {0, 220}, {500, 160}},
                                         colors::kQuiet, "MENU", Calls(&ui, &UIManager::BtnMenuFailPanel));
}

}  // namespace

void BuildFailPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const FailPanelsConfig& config) {
  BuildFailPanel(b, safeArea, ui);
  BuildDirectFailPanel(b, safeArea, ui);
  ui.secondsForCounter = config.secondsForCounter;
  ui.delayForPanel = config.delayForPanel;
}

}  // namespace app
