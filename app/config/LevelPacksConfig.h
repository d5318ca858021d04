#pragma once
#include <string>
#include <vector>

#include "content/LevelPackInfo.h"

namespace engine {
class FieldReader;
}

namespace app {

// The level packs' keys of game.json (the content tool reads the same LevelPackInfos table).
struct LevelPacksConfig {
  std::vector<LevelPackInfo> LevelPackInfos;
  std::string levelPackServerUrl;  // base addresses, each ending in '/'
  std::string localTestServerUrl;

  static LevelPacksConfig Read(engine::FieldReader& game);
  // The pack that lists the level, or null.
  const LevelPackInfo* PackOf(int level) const;
};

}  // namespace app
