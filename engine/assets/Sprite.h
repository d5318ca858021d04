#pragma once
// A picture an image shows: named content (from a bundle or built in), with its pixel size and one
// of three sources for its pixels, tried in this order by whoever draws it:
//   - `png`: the bytes of a whole PNG file carried by the bundle itself (a level pack's pictures
//     travel with the pack, so a downloaded pack needs nothing from the app's files); checked when
//     the bundle is read: a sound PNG of exactly width x height pixels;
//   - `file`: a PNG of the app's built-in files folder, relative to it;
//   - neither: a flat rectangle of `color`.
// `color` is also the stand-in while a picture cannot be shown. The bytes are shared, never
// changed, and live as long as any copy of the sprite, so a renderer may key a texture cache by
// `png.get()` while it holds the sprite.
#include <memory>
#include <string>

#include "engine/base/Math.h"

namespace engine {

struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  std::string file;  // relative to the assets folder; empty when none
  Color color;
  std::shared_ptr<const std::string> png = nullptr;  // a PNG file's bytes; null when none
};
using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
