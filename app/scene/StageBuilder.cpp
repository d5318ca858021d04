#include "app/scene/StageBuilder.h"

#include "core/StageManager.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

void BuildStage(engine::SceneBuilder& b, const StageFlowConfig& config) {
  // The stage area is the whole screen: the scenes of a level are laid out from its centre.
  engine::GameObject* stageHolder = b.Object("stageHolder").Fill();
  b.Object("stageManager").With<StageManager>([&](StageManager& m) {
    m.stageHolder = stageHolder;
    m.startTransitionDuration = config.startTransitionDuration;
    m.stopTransitionDuration = config.stopTransitionDuration;
  });
}

}  // namespace app
