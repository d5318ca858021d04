#pragma once

namespace engine {
class FieldReader;
}

namespace app {

// The stage flow's keys of game.json.
struct StageFlowConfig {
  float startTransitionDuration = 0.5f;  // seconds the black screen takes to close
  float stopTransitionDuration = 0.5f;   // and to open again
  int stageMarks = 5;                    // the most stages a level may have

  static StageFlowConfig Read(engine::FieldReader& game);
};

}  // namespace app
