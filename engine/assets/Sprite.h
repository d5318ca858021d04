#pragma once
// A picture an image shows: named content (from a bundle or built in), with its pixel size and
// either a file of the built-in assets or a flat colour.
#include <memory>
#include <string>

#include "engine/base/Math.h"

namespace engine {

struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  std::string file;  // relative to the assets folder; empty for a flat sprite
  Color color;
};
using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
