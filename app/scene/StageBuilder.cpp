#include "app/scene/StageBuilder.h"

#include "app/scene/Widgets.h"
#include "core/StageManager.h"
#include "engine/scene/LayoutUnit.h"
#include "engine/base/FieldReader.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

StageFlowConfig StageFlowConfig::Read(engine::FieldReader& game) {
  StageFlowConfig c;
  c.startTransitionDuration = static_cast<float>(game.Number("startTransitionDuration", 0, 60));
  c.stopTransitionDuration = static_cast<float>(game.Number("stopTransitionDuration", 0, 60));
  c.stageMarks = static_cast<int>(game.Int("stageMarks", 1, 1000000));
  return c;
}

void BuildStage(engine::SceneBuilder& b, const StageFlowConfig& config) {
  // The stage area is the whole screen: the scenes of a level are laid out from its centre,
  // in the screen's units, so a scene keeps its proportions on every phone.
  engine::GameObject* stageHolder =
      b.Object("stageHolder").Fill().With<engine::LayoutUnit>([&](engine::LayoutUnit& u) { u.pixelsPerUnit = ScreenUnit(b.world()); }).object();
  b.Object("stageManager").With<StageManager>([&](StageManager& m) {
    m.stageHolder = stageHolder;
    m.startTransitionDuration = config.startTransitionDuration;
    m.stopTransitionDuration = config.stopTransitionDuration;
  });
}

}  // namespace app
