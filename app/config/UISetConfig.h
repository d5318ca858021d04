#pragma once
#include <string>

#include "engine/base/Math.h"

namespace engine {
class FieldReader;
}

namespace app {

// A sliding set's keys: {"enabledAnchorPos": [x, y], "disabledAnchorPos": [x, y], "moveTime": s}.
struct UISetConfig {
  engine::Vec2 enabledAnchorPos;
  engine::Vec2 disabledAnchorPos;
  float moveTime = 0.4f;

  static UISetConfig Read(engine::FieldReader& section, const std::string& key);
};

}  // namespace app
