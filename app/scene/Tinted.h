#pragma once
#include "engine/base/Math.h"
#include "engine/ui/Image.h"

namespace app {

// For ObjectBuilder::With<engine::Image>: a plain picture of one colour.
inline auto Tinted(engine::Color color) {
  return [color](engine::Image& image) { image.color = color; };
}

}  // namespace app
