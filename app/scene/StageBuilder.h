#pragma once
// The stage flow: the holder the stage timelines are instantiated under, and the StageManager.
#include "app/config/StageFlowConfig.h"

namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

// The stage area's height in screen units (its centre 1210 units above the safe area's bottom).
inline constexpr float kStageHeight = 2420;
// Every scene's caption band, as the content tool lays it out: its middle this many units above the
// stage's bottom, and the height of the plate under it. The screen keeps its effects out of it.
inline constexpr float kCaptionBandMiddle = 712, kCaptionPlateHeight = 152;

void BuildStage(engine::SceneBuilder& b, const StageFlowConfig& config);

}  // namespace app
