#include "app/scene/SuccessPanelBuilder.h"

#include <string>

#include "app/config/ScreenIcons.h"
#include "app/scene/StageBuilder.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "ui/RewardCountUp.h"
#include "ui/UIManager.h"

namespace app {

void BuildSuccessPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons, int levelReward) {
  engine::GameObject* panel = Panel(b, "panelSuccess", safeArea);
  ui.panelSuccess = panel;
  // First, so the falling notes (GameScenes) pass behind the panel's labels and buttons; they show
  // only above the scene's caption band (the panel stands on the stage's bottom, in its units), so
  // they fall behind the caption's plate and never over its words.
  b.Object("successCelebrations", panel)
      .Anchors({0, 0}, {1, 1})
      .Pivot({0.5f, 1})
      .Box({0, 0}, {0, -(kCaptionBandMiddle + kCaptionPlateHeight / 2)})
      .With<engine::RectMask>();
  Edged(Label(b, "txtLevelPassed", panel, {{0.5f, 1}, {0, -260}, {900, 160}}, "LEVEL PASSED", 90));
  ui.txtCurrencySuccess = AmountBox(b, "objSuccessCurrency", "txtCurrencySuccess", panel, {{0.5f, 1}, {-190, -440}, {340, 120}}, icons.coin, "0");
  // What this level pays, beside the balance it goes to.
  AmountBox(b, "objSuccessReward", "txtSuccessReward", panel, {{0.5f, 1}, {190, -440}, {340, 120}}, icons.coin, "+" + std::to_string(levelReward));
  // The coins that fly from the reward's coin to the balance's when the reward is paid, over the
  // two boxes; hidden until then.
  auto flight = b.Object("successCoins", panel).Fill();
  auto* countUp = flight.Add<RewardCountUp>();
  countUp->counter = ui.txtCurrencySuccess;
  countUp->coinsFrom = {72, -440};
  countUp->coinsTo = {-308, -440};
  for (std::size_t i = 0; i < 5; ++i) {
    engine::Image* coin = Icon(b, engine::SceneBuilder::Indexed("imgFlyingCoin", i), flight, {{0.5f, 1}, countUp->coinsFrom, {72, 72}}, icons.coin);
    coin->gameObject().SetActive(false);
    countUp->coins.emplace_back(&coin->gameObject());
  }
  ui.successCountUp = countUp;

  auto gift = Placed(b, "objGiftParent", panel, {{0.5f, 0.5f}, {0, 150}, {420, 420}}).Active(false);
  ui.objGiftParent = gift.object();
  Picture(b, "imgGiftFrame", gift, {{0.5f, 0.5f}, {0, 0}, {420, 420}}, colors::kCard)->raycastTarget = false;
  auto* fill = Picture(b, "imgGift", gift, {{0.5f, 0.5f}, {0, 0}, {380, 380}}, colors::kMoney);
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  ui.imgGift = fill;
  ui.txtGiftPercentage = Edged(Label(b, "txtGiftPercentage", gift, {{0.5f, 0.5f}, {0, 0}, {380, 120}}, "0%", 70));

  ui.btn4XMoney = ButtonAt(b, "btn4XMoney", panel, {{0.5f, 0}, {0, 510}, {720, 200}}, colors::kAdvert,
                           "4X MONEY = " + std::to_string(4 * levelReward), Calls(&ui, &UIManager::Btn2XRewardButton));
  MarkAdvert(b, &ui.btn4XMoney->gameObject(), icons.advert);
  ui.btnNoThanks = ButtonAt(b, "btnNoThanks", panel, {{0.5f, 0}, {0, 300}, {720, 180}}, colors::kPlay, "NO THANKS",
                            Calls(&ui, &UIManager::BtnNext));
  ui.btnMenuSuccessPanel = ButtonAt(b, "btnMenuSuccessPanel", panel, {{0.5f, 0}, {0, 110}, {500, 160}}, colors::kQuiet,
                                    "MENU", Calls(&ui, &UIManager::BtnMenuSuccessPanel));
}

}  // namespace app
