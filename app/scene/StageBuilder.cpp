#include "app/scene/StageBuilder.h"

#include "app/scene/Widgets.h"
#include "core/StageManager.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/LayoutUnit.h"
#include "engine/scene/World.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

void BuildStage(engine::SceneBuilder& b, const StageFlowConfig& config) {
  // The stage area stands on the bottom of the safe area, the screen's width and kStageHeight units
  // tall, whatever the phone: the scenes of a level are laid out from its centre, so the hero stands
  // as high above the screen's bottom bands (buttons, question, caption) on every phone, and a
  // shorter phone loses sky at the top rather than his feet.
  const engine::World& world = b.world();
  const float unit = ScreenUnit(world);
  const engine::Rect screen = world.screen(), safe = world.runtime().device.safeArea;
  const float bottom = screen.height > 0 && safe.height > 0 ? engine::Clamp01(safe.y / screen.height) : 0;
  engine::GameObject* stageHolder = b.Object("stageHolder")
                                        .Anchors({0, bottom}, {1, bottom})
                                        .Pivot({0.5f, 0})
                                        .Box({0, 0}, {0, kStageHeight})
                                        .With<engine::LayoutUnit>([&](engine::LayoutUnit& u) { u.pixelsPerUnit = unit; })
                                        .object();
  b.Object("stageManager").With<StageManager>([&](StageManager& m) {
    m.stageHolder = stageHolder;
    m.startTransitionDuration = config.startTransitionDuration;
    m.stopTransitionDuration = config.stopTransitionDuration;
  });
}

}  // namespace app
