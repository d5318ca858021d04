#include "app/scene/GameplayPanelBuilder.h"

#include <algorithm>
#include <memory>

#include "app/config/ScreenIcons.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/AnswerMark.h"
#include "ui/UIManager.h"
#include "ui/UISet.h"

namespace app {

namespace {

constexpr engine::Vec2 kTop{0.5f, 1};
// The question set's height: the question and two rows of answers.
constexpr float kQuestHeight = 590;

// One mark per stage, centred in a row between the two level numbers; many marks get narrower.
void BuildStageMarks(engine::SceneBuilder& b, engine::GameObject* panel, UIManager& ui, int stageMarks, const ScreenIcons& icons) {
  // The marks start with the unfinished sprite, and UIManager holds both sprites, so a mark can
  // change its look without loading anything.
  ui.unfinishedStageSprite = std::make_shared<const engine::Sprite>(icons.unfinishedStage);
  ui.finishedStageSprite = std::make_shared<const engine::Sprite>(icons.finishedStage);
  const float rowWidth = 560;
  // The pitch is 110 until the row would pass 560 units. Five marks keep 110 (560 / 5 = 112) with
  // centres from -220 to 220; eight get 70, with centres from -245 to 245. The level numbers'
  // boxes are centred 390 units either side.
  const float pitch = std::min(110.0f, rowWidth / static_cast<float>(stageMarks));
  const float first = -pitch * static_cast<float>(stageMarks - 1) / 2;
  for (int i = 0; i < stageMarks; ++i) {
    // The mark fills four fifths of its pitch, which leaves a gap at any count: 88 of 110, or 56
    // of 70.
    const float size = pitch * 0.8f;
    auto* mark = Placed(b, engine::SceneBuilder::Indexed("imgStages", static_cast<std::size_t>(i)), panel,
                        {kTop, {first + pitch * static_cast<float>(i), -110}, {size, size}})
                     .Add<engine::Image>();
    mark->sprite = ui.unfinishedStageSprite;
    mark->raycastTarget = false;
    // Marks are appended in stage order, so the position in imgStages is the stage's index from
    // zero. Nothing clears the list first, so the panel is meant to be built once per UIManager.
    ui.imgStages.emplace_back(mark);
  }
}

// Answers two to a row under the question, so the whole set stays a low band at the screen's
// bottom and the hero stands clear above it.
engine::Text* AnswerButton(engine::SceneBuilder& b, const char* name, const char* label, engine::GameObject* set, engine::Vec2 at,
                           engine::Color color, UIManager& ui, void (UIManager::*handler)()) {
  engine::Button* button = ButtonAt(b, name, set, {kTop, at, {480, 170}}, color, "", Calls(&ui, handler));
  engine::Text* text = Label(b, label, &button->gameObject(), {{0.5f, 0.5f}, {0, 0}, {440, 150}}, "", 42);
  text->color = colors::InkOn(color);
  return text;
}

// The question and every answer, sliding in and out as one; buttons come alive after a slide-in.
void BuildQuestHolder(engine::SceneBuilder& b, engine::GameObject* panel, UIManager& ui, const UISetConfig& config, const ScreenIcons& icons) {
  auto set = b.Object("QuestHolder", panel).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Box(config.disabledAnchorPos, {0, kQuestHeight});
  auto* questHolder = set.Add<UISet>();
  ApplyUISet(config, *questHolder);
  ui.QuestHolder = questHolder;
  auto card = Placed(b, "objQuestCard", set, {kTop, {0, -95}, {1000, 170}}).With<engine::Image>(Tinted(colors::kCard));
  ui.txtQuest = Label(b, "txtQuest", card, {{0.5f, 0.5f}, {0, 0}, {960, 150}}, "", 46);
  ui.txtAnswer1 = AnswerButton(b, "btnAnswer1", "txtAnswer1", set, {-250, -280}, colors::kAction, ui, &UIManager::BtnAnswer1);
  ui.txtAnswer2 = AnswerButton(b, "btnAnswer2", "txtAnswer2", set, {250, -280}, colors::kAction, ui, &UIManager::BtnAnswer2);
  ui.txtAnswer3 = AnswerButton(b, "btnAnswer3", "txtAnswer3", set, {-250, -470}, colors::kAction, ui, &UIManager::BtnAnswer3);
  ui.btnAnswer3 = ui.txtAnswer3->gameObject().parent();
  ui.txtRewardedAnswer =
      AnswerButton(b, "btnRewardedAnswer", "txtRewardedAnswer", set, {250, -470}, colors::kAdvert, ui, &UIManager::BtnAnswerReward);
  ui.btnRewardedAnswer = ui.txtRewardedAnswer->gameObject().parent();
  MarkAdvert(b, ui.btnRewardedAnswer.get(), icons.advert);
  ui.txtRewardedAnswer->gameObject().rect.sizeDelta = {300, 150};  // between the play mark and the answer's picture
  // The rewarded answer's picture, at the button's left end; taps go through to the button.
  auto* picture = Picture(b, "imgRewardedAnwerPic", ui.btnRewardedAnswer.get(), {{1, 0.5f}, {-50, 0}, {70, 70}}, {1, 1, 1, 1});
  picture->raycastTarget = false;
  ui.imgRewardedAnwerPic = picture;
  // The answers' marks stand where the answers stood when shown, in a layer of their own over the
  // set, so a mark stays in view while its answer slides away; hidden between marks. In the order
  // of UIManager::answerMarks (answers 1, 2, 3, the rewarded one), named apart: names are unique.
  auto marks = b.Object("objAnswerMarks", panel).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Box(config.enabledAnchorPos, {0, kQuestHeight});
  const engine::Vec2 places[] = {{-250, -280}, {250, -280}, {-250, -470}, {250, -470}};
  for (std::size_t index = 0; index < 4; ++index) {
    auto mark = Placed(b, engine::SceneBuilder::Indexed("objAnswerMark", index), marks, {kTop, places[index], {480, 170}})
                    .Active(false)
                    .With<engine::Image>();
    auto* wash = mark.object()->GetComponent<engine::Image>();
    wash->raycastTarget = false;
    auto* answerMark = mark.Add<AnswerMark>();
    answerMark->wash = wash;
    answerMark->sign = Label(b, engine::SceneBuilder::Indexed("txtAnswerMark", index), mark, {{0.5f, 0.5f}, {0, 0}, {160, 150}}, "", 110);
    answerMark->sign->bold = true;
    ui.answerMarks.emplace_back(answerMark);
  }
}

}  // namespace

void BuildGameplayPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui,
                        const GameplayPanelConfig& config, int stageMarks, const ScreenIcons& icons) {
  engine::GameObject* panel = Panel(b, "panelGameplay", safeArea);
  ui.panelGameplay = panel;
  ui.txtGameplayCurrentLevel = Edged(Label(b, "txtGameplayCurrentLevel", panel, {kTop, {-390, -110}, {140, 110}}, "1", 70));
  ui.txtGameplayNextLevel = Edged(Label(b, "txtGameplayNextLevel", panel, {kTop, {390, -110}, {140, 110}}, "2", 70));
  BuildStageMarks(b, panel, ui, stageMarks, icons);
  ui.btnSettingsGameplay = IconButtonAt(b, "btnSettingsGameplay", panel, {{0, 1}, {90, -260}, {140, 140}}, icons.settings,
                                        Calls(&ui, &UIManager::BtnOpenSettings));
  ui.txtGameplayEnergyAmount =
      AmountBox(b, "objGameplayEnergyAmountParent", "txtGameplayEnergyAmount", panel, {{1, 1}, {-150, -260}, {240, 110}}, icons.energy, "4/4", 44);
  ui.objGameplayEnergyAmountParent = ui.txtGameplayEnergyAmount->gameObject().parent();
  BuildQuestHolder(b, panel, ui, config.QuestHolder, icons);
}

}  // namespace app
