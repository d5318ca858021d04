#pragma once
#include "app/config/UISetConfig.h"

namespace engine {
class FieldReader;
}

namespace app {

// The level select's keys of game.json, section "levelSelect".
struct LevelSelectConfig {
  int gridLength = 50;  // cells, in level order; those past the last level show no level
  int columns = 5;
  UISetConfig buttons{{0, -130}, {-1500, -130}, 0.4f};

  static LevelSelectConfig Read(engine::FieldReader& game);
};

}  // namespace app
