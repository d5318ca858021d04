#pragma once
// The values the game scene takes from assets/game.json: the designers' knobs. Loading refuses a
// malformed or incomplete file with a message naming the file, the field and the fault.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/LevelPackInfo.h"

namespace app {

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct GameConfig {
  int totalNumberOfLevels = 50;
  std::vector<LevelPackInfo> LevelPackInfos;
  std::string levelPackServerUrl;
  std::string localTestServerUrl;
  float startTransitionDuration = 0.5f;
  float stopTransitionDuration = 0.5f;
  int stageMarks = 5;

  static GameConfig Load(const std::filesystem::path& file);
};

}  // namespace app
