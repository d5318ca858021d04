#pragma once
// The stage flow: the holder the stage timelines are instantiated under, and the StageManager.
#include "app/config/StageFlowConfig.h"

namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

// The stage area's height in screen units (its centre 1210 units above the safe area's bottom).
inline constexpr float kStageHeight = 2420;

void BuildStage(engine::SceneBuilder& b, const StageFlowConfig& config);

}  // namespace app
