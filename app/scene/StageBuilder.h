#pragma once
// The stage flow: the holder the stage timelines are instantiated under, and the StageManager.
namespace engine {
class FieldReader;
class SceneBuilder;
}  // namespace engine

namespace app {

// The stage flow's keys of game.json.
struct StageFlowConfig {
  float startTransitionDuration = 0.5f;  // seconds the black screen takes to close
  float stopTransitionDuration = 0.5f;   // and to open again
  int stageMarks = 5;                    // the most stages a level may have

  static StageFlowConfig Read(engine::FieldReader& game);
};

// The stage area's height in screen units (its centre 1210 units above the safe area's bottom).
inline constexpr float kStageHeight = 2420;

void BuildStage(engine::SceneBuilder& b, const StageFlowConfig& config);

}  // namespace app
