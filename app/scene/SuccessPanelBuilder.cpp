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

namespace {

// The two amount boxes' middles from the screen's middle, and their width.
constexpr float kBoxX = 360, kBoxWidth = 320;

}  // namespace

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
  // The balance and what this level pays keep to the top row, in the corners (where the menu shows
  // the balance), and the title under them: above the hero's head even where the screen is short,
  // so the panel never hides his face.
  ui.txtCurrencySuccess =
      AmountBox(b, "objSuccessCurrency", "txtCurrencySuccess", panel, {{0.5f, 1}, {-kBoxX, -80}, {kBoxWidth, 130}}, icons.coin, "0");
  AmountBox(b, "objSuccessReward", "txtSuccessReward", panel, {{0.5f, 1}, {kBoxX, -80}, {kBoxWidth, 130}}, icons.coin,
            "+" + std::to_string(levelReward));
  Edged(Label(b, "txtLevelPassed", panel, {{0.5f, 1}, {0, -250}, {900, 160}}, "LEVEL PASSED", 90));
  // The coins that fly from the reward's coin to the balance's when the reward is paid, over the
  // two boxes; hidden until then. A box's coin sits its half-size and 16 in from its left end.
  auto flight = b.Object("successCoins", panel).Fill();
  auto* countUp = flight.Add<RewardCountUp>();
  countUp->counter = ui.txtCurrencySuccess;
  constexpr float kCoinIn = 72 / 2.0f + 16 - kBoxWidth / 2;
  countUp->coinsFrom = {kBoxX + kCoinIn, -80};
  countUp->coinsTo = {-kBoxX + kCoinIn, -80};
  for (std::size_t i = 0; i < 5; ++i) {
    engine::Image* coin = Icon(b, engine::SceneBuilder::Indexed("imgFlyingCoin", i), flight, {{0.5f, 1}, countUp->coinsFrom, {72, 72}}, icons.coin);
    coin->gameObject().SetActive(false);
    countUp->coins.emplace_back(&coin->gameObject());
  }
  ui.successCountUp = countUp;

  // The gift's progress beside the title's line, under the reward box, clear of the hero, who
  // stands in the middle of the stage.
  auto gift = Placed(b, "objGiftParent", panel, {{0.5f, 1}, {kBoxX - 20, -470}, {280, 280}}).Active(false);
  ui.objGiftParent = gift.object();
  Picture(b, "imgGiftFrame", gift, {{0.5f, 0.5f}, {0, 0}, {280, 280}}, colors::kCard)->raycastTarget = false;
  auto* fill = Picture(b, "imgGift", gift, {{0.5f, 0.5f}, {0, 0}, {250, 250}}, colors::kMoney);
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  ui.imgGift = fill;
  ui.txtGiftPercentage = Edged(Label(b, "txtGiftPercentage", gift, {{0.5f, 0.5f}, {0, 0}, {250, 110}}, "0%", 64));

  ui.btn4XMoney = ButtonAt(b, "btn4XMoney", panel, {{0.5f, 0}, {0, 510}, {720, 200}}, colors::kAdvert,
                           "4X MONEY = " + std::to_string(4 * levelReward), Calls(&ui, &UIManager::Btn2XRewardButton));
  MarkAdvert(b, &ui.btn4XMoney->gameObject(), icons.advert);
  ui.btnNoThanks = ButtonAt(b, "btnNoThanks", panel, {{0.5f, 0}, {0, 300}, {720, 180}}, colors::kPlay, "NO THANKS",
                            Calls(&ui, &UIManager::BtnNext));
  ui.btnMenuSuccessPanel = ButtonAt(b, "btnMenuSuccessPanel", panel, {{0.5f, 0}, {0, 110}, {500, 160}}, colors::kQuiet,
                                    "MENU", Calls(&ui, &UIManager::BtnMenuSuccessPanel));
}

}  // namespace app
