#pragma once
// Money and energy: one manager each (the skin catalogue has its own builder, SkinsBuilder).
#include "app/config/EconomyConfig.h"

namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildEconomy(engine::SceneBuilder& b, const EconomyConfig& config);

}  // namespace app
