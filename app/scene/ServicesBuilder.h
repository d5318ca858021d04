#pragma once
// The player services' managers: the haptics switch, the vibration manager, the rate-us manager
// and the reminders, with the values of game.json's "playerServices" section (the panels and the
// effects have builders of their own and read their parts of the same section).
#include "app/config/ServicesConfig.h"

class PanelRateUsAndroid;

namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

// The managers as root objects. The vibration manager is built only when no earlier scene left
// one behind (it survives scene loads, and the first one stays the only one).
void BuildServices(engine::SceneBuilder& b, const ServicesConfig& config, PanelRateUsAndroid* panelRateUsAndroid);

}  // namespace app
