#include "app/scene/FailPanelsBuilder.h"

#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/base/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/UIManager.h"

namespace app {

namespace {

// The panels' buttons keep to the bottom bands, the counter to the top: the hero stays in view.
constexpr engine::Vec2 kBottom{0.5f, 0}, kCentre{0.5f, 0.5f}, kTop{0.5f, 1};

void BuildFailPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui) {
  engine::GameObject* panel = Panel(b, "panelFail", safeArea);
  ui.panelFail = panel;
  Edged(Label(b, "txtFailed", panel, {{0.5f, 1}, {0, -260}, {900, 160}}, "CONTINUE?", 90));
  auto* dial = Picture(b, "imgResumeCounter", panel, {kTop, {0, -520}, {300, 300}}, colors::kAction);
  dial->raycastTarget = false;
  ui.imgResumeCounter = dial;
  ui.txtRemainingSecondsCounter = Label(b, "txtRemainingSecondsCounter", &dial->gameObject(), {kCentre, {0, 0}, {260, 200}}, "", 110);
  ui.btnContinueWithMoney = ButtonAt(b, "btnContinueWithMoney", panel, {kBottom, {0, 500}, {720, 180}}, colors::kMoney, "",
                                     Calls(&ui, &UIManager::BtnContinueWithMoney));
  ui.txtContinueWithMoneyAmount =
      Label(b, "txtContinueWithMoneyAmount", &ui.btnContinueWithMoney->gameObject(), {kCentre, {0, 0}, {680, 160}}, "", 56);
  ui.txtContinueWithMoneyAmount->color = colors::kInk;
  ButtonAt(b, "btnSkipWithVideo", panel, {kBottom, {0, 300}, {720, 180}}, colors::kAdvert, "CONTINUE WITH VIDEO",
           Calls(&ui, &UIManager::BtnSkipWithVideo));
  ui.btnRestartInFailPanel = ButtonAt(b, "btnRestartInFailPanel", panel, {kBottom, {-260, 110}, {480, 160}}, colors::kQuiet,
                                      "RESTART", Calls(&ui, &UIManager::BtnRestart));
  ui.btnMenuInFailPanel = ButtonAt(b, "btnMenuInFailPanel", panel, {kBottom, {260, 110}, {480, 160}}, colors::kQuiet, "MENU",
                                   Calls(&ui, &UIManager::BtnMenuFailPanel));
}

void BuildDirectFailPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui) {
  engine::GameObject* panel = Panel(b, "panelDirectFail", safeArea);
  ui.panelDirectFail = panel;
  Edged(Label(b, "txtDirectFailed", panel, {{0.5f, 1}, {0, -260}, {900, 160}}, "FAILED", 90));
  auto energy = Placed(b, "objDirectFailRemainingEnergy", panel, {kTop, {0, -470}, {520, 140}})
                    .With<engine::Image>(Tinted(colors::kCard));
  ui.objDirectFailRemainingEnergy = energy.object();
  ui.txtDirectEnergyAmount = Label(b, "txtDirectEnergyAmount", energy, {kCentre, {0, 0}, {500, 120}}, "", 56);
  ui.restartDirectFailPanel = ButtonAt(b, "restartDirectFailPanel", panel, {kBottom, {-260, 110}, {480, 160}}, colors::kPlay,
                                       "RESTART", Calls(&ui, &UIManager::BtnRestart));
  ui.BtnMenuInDirectFailPanel = ButtonAt(b, "BtnMenuInDirectFailPanel", panel, {kBottom, {260, 110}, {480, 160}},
                                         colors::kQuiet, "MENU", Calls(&ui, &UIManager::BtnMenuFailPanel));
}

}  // namespace

FailPanelsConfig FailPanelsConfig::Read(engine::FieldReader& game) {
  engine::FieldReader section = game.Object("failPanels");
  FailPanelsConfig c;
  c.secondsForCounter = static_cast<float>(section.Number("secondsForCounter", 0, 3600));
  c.delayForPanel = static_cast<float>(section.Number("delayForPanel", 0, 3600));
  section.Finish();
  return c;
}

void BuildFailPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const FailPanelsConfig& config) {
  BuildFailPanel(b, safeArea, ui);
  BuildDirectFailPanel(b, safeArea, ui);
  ui.secondsForCounter = config.secondsForCounter;
  ui.delayForPanel = config.delayForPanel;
}

}  // namespace app
