/*
 * Builds the rating prompt over the screen: a card with a row of star buttons, a rate button and a
 * refusal button. The PanelRateUsAndroid component on the overlay's root holds the stars, the rate
 * button's picture and its two sprites. A tapped star passes its number to its own BtnRate, while
 * the other two buttons call the panel directly.
 */
#include "app/scene/RateUsPanelBuilder.h"

#include <memory>

#include "app/config/ScreenIcons.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/PanelRateUsAndroid.h"

namespace app {

namespace {

// Makes a new one-by-one sprite that carries only a name and a colour, as no picture is set; the
// rectangle it is drawn in gives the size on screen.
engine::SpriteRef FlatSprite(std::string name, engine::Color color) {
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = std::move(name);
  sprite->width = 1;
  sprite->height = 1;
  sprite->color = color;
  return sprite;
}

}  // namespace

PanelRateUsAndroid* BuildRateUsPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, const RateUsConfig& config,
                                     const ScreenIcons& icons) {
  // The dimmed backdrop takes the taps meant for the stage below while the prompt is up.
  auto root = Overlay(b, "panelRateUsAndroid", safeArea);
  auto* panel = root.Add<PanelRateUsAndroid>();
  // First, so the hearts (GameScenes) rise behind the card.
  b.Object("rateUsCelebrations", root).Fill();
  auto card = Placed(b, "objRateUsCard", root, {{0.5f, 0.5f}, {0, 0}, {960, 1000}}).With<engine::Image>(Tinted(colors::kCard));
  Label(b, "txtRateUs", card, {{0.5f, 1}, {0, -130}, {900, 140}}, "ENJOYING TOBIN? RATE US!", 60);

  constexpr float kStarSize = 150, kStarGap = 20;
  // There is one gap fewer than there are stars: five stars take 5 * 150 + 4 * 20 = 830 units of
  // the 960-unit card, while six would need 1000.
  const float row = static_cast<float>(config.stars) * kStarSize + static_cast<float>(config.stars - 1) * kStarGap;
  for (int i = 0; i < config.stars; ++i) {
    // Centres the row on the card: with five stars the first is at -415 + 75 = -340, each next one
    // 170 further, and the last at 340.
    const float x = -row / 2 + kStarSize / 2 + static_cast<float>(i) * (kStarSize + kStarGap);
    auto cell = Placed(b, engine::SceneBuilder::Indexed("buttonRateAndroids", static_cast<std::size_t>(i)), card,
                       {{0.5f, 0.5f}, {x, 120}, {kStarSize, kStarSize}})
                    .Element()
                    .With<engine::Image>([&](engine::Image& image) { image.sprite = std::make_shared<const engine::Sprite>(icons.starDim); });
    auto* star = cell.Add<ButtonRateAndroid>();
    // The lit star lies over the dim one and starts hidden; it takes no taps, so they still reach
    // the cell's button once it shows.
    star->fullStar = b.Object("fullStar", cell).Fill().Active(false).With<engine::Image>([&](engine::Image& image) {
                       image.sprite = std::make_shared<const engine::Sprite>(icons.starLit);
                       image.raycastTarget = false;
                     }).object();
    // Both values are captured by copy because the loop's variables are gone when a tap comes. The
    // number counts from 1, and the reference is checked in case the star no longer exists.
    cell.Add<engine::Button>()->AddListener([star = engine::Ref<ButtonRateAndroid>(star), number = i + 1] {
      if (star) star->BtnRate(number);
    });
    // Added from left to right, so the star at index i carries the rating i + 1.
    panel->buttonRateAndroids.push_back(star);
  }

  // The rate button's picture is its own child, so the panel can swap its sprite for the two looks.
  panel->sprEnable = FlatSprite("rateUsEnabled", colors::kPlay);
  panel->sprDisable = FlatSprite("rateUsDisabled", colors::kQuiet);
  auto rate = Placed(b, "btnRateUs", card, {{0.5f, 0.5f}, {0, -140}, {560, 160}});
  rate.Add<engine::Button>()->AddListener(Calls(panel, &PanelRateUsAndroid::BtnRateUs));
  auto picture = b.Object("imgRateUs", rate).Fill();
  panel->imgRateUs = picture.Add<engine::Image>();
  // Starts with the disabled look, before a star is chosen. Only the sprite differs between the
  // looks; the button on the parent keeps its listener under both.
  panel->imgRateUs->sprite = panel->sprDisable;
  auto* caption = picture.Add<engine::Text>();
  caption->text = "RATE";
  caption->fontSize = 52;

  ButtonAt(b, "btnNoThanksRateUs", card, {{0.5f, 0}, {0, 150}, {560, 140}}, colors::kQuiet, "NO, THANKS",
           Calls(panel, &PanelRateUsAndroid::BtnNoThanks));
  return panel;
}

}  // namespace app
