#pragma once
// The stage flow: the holder the stage timelines are instantiated under, and the StageManager.
#include "app/config/StageFlowConfig.h"

namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildStage(engine::SceneBuilder& b, const StageFlowConfig& config);

}  // namespace app
