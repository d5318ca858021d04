#pragma once

namespace engine {
class FieldReader;
}

namespace app {

// The level progression's keys of game.json.
struct LevelsConfig {
  int totalNumberOfLevels = 50;

  static LevelsConfig Read(engine::FieldReader& game);
};

}  // namespace app
