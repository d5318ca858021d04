/*
 * Loads a sprite's picture from its in-memory bytes, or else from its file, converts it to RGBA32
 * and shrinks it towards the size it is drawn at. A picture that cannot be loaded comes back as
 * text in the result's error, while a failed shrink falls back to the full picture.
 */
#include "app/window/PictureDecoder.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace app::window {

std::pair<int, int> TextureSizeFor(int sourceWidth, int sourceHeight, float drawnWidth, float drawnHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0) return {sourceWidth, sourceHeight};
  constexpr float kStep = 64;
  // Each drawn side is rounded up to a multiple of 64 and the larger ratio wins, which keeps the
  // proportions: 1000x500 drawn at 100x100 gives max(0.128, 0.256), so 256x128.
  const float wanted = std::max(std::ceil(std::max(drawnWidth, 1.0f) / kStep) * kStep / static_cast<float>(sourceWidth),
                                std::ceil(std::max(drawnHeight, 1.0f) / kStep) * kStep / static_cast<float>(sourceHeight));
  if (!(wanted < 1)) return {sourceWidth, sourceHeight};
  return {std::max(1, static_cast<int>(std::lround(static_cast<float>(sourceWidth) * wanted))),
          std::max(1, static_cast<int>(std::lround(static_cast<float>(sourceHeight) * wanted)))};
}

DecodedPicture DecodePicture(const engine::Sprite& sprite, const std::filesystem::path& assetsDir, float drawnWidth, float drawnHeight) {
  DecodedPicture out;
  SurfaceHandle decoded;
  std::string from;
  if (sprite.png) {
    from = "its pack's picture";
    decoded.reset(IMG_Load_RW(SDL_RWFromConstMem(sprite.png->data(), static_cast<int>(sprite.png->size())), 1));
  } else if (!sprite.file.empty()) {
    from = (assetsDir / sprite.file).string();
    decoded.reset(IMG_Load(from.c_str()));
  } else {
    out.error = "sprite '" + sprite.name + "' has no picture";
    return out;
  }
  // The conversion finishes before reset frees the old surface. If it fails, decoded becomes empty
  // and the next check reports it like a failed load.
  if (decoded) decoded.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!decoded) {
    out.error = "sprite '" + sprite.name + "': cannot load " + from + " (" + IMG_GetError() + ")";
    return out;
  }
  // Recorded before any shrinking, so these hold the full size even when the surface is smaller.
  out.sourceWidth = decoded->w;
  out.sourceHeight = decoded->h;
  const auto [w, h] = TextureSizeFor(decoded->w, decoded->h, drawnWidth, drawnHeight);
  if (w == decoded->w && h == decoded->h) {
    out.surface = std::move(decoded);
    return out;
  }
  SurfaceHandle smaller(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!smaller || SDL_SoftStretchLinear(decoded.get(), nullptr, smaller.get(), nullptr) != 0) {
    out.surface = std::move(decoded);  // the whole picture still shows
    return out;
  }
  out.surface = std::move(smaller);
  return out;
}

}  // namespace app::window
