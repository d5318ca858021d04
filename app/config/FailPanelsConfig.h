#pragma once

namespace engine {
class FieldReader;
}

namespace app {

// The fail panels' keys of game.json, section "failPanels".
struct FailPanelsConfig {
  float secondsForCounter = 10;  // the resume counter
  float delayForPanel = 3;       // the direct-fail panel acts by itself after it

  static FailPanelsConfig Read(engine::FieldReader& game);
};

}  // namespace app
