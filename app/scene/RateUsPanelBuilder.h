#pragma once
// The rating prompt: a row of stars, the rate button and the no-thanks button over the screen.
#include "app/config/RateUsConfig.h"

class PanelRateUsAndroid;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct ScreenIcons;

// An overlay on the screen's safe area, closed at first; the stars are buttonRateAndroids0… (each with its part fullStar), the buttons
// btnRateUs (its picture imgRateUs) and btnNoThanksRateUs (btnNoThanks is the success panel's).
PanelRateUsAndroid* BuildRateUsPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, const RateUsConfig& config,
                                     const ScreenIcons& icons);

}  // namespace app
