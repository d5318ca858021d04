/*
 * Turns a sprite into a surface or an error text, preferring the bytes the sprite carries over its
 * file. Each source is tried with the row-by-row PNG reader first, and SDL_image takes over when
 * that gives no surface. The result is returned by value and no state is kept between calls.
 */
#include "window/PictureDecoder.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "window/PngPicture.h"
#include "engine/base/FileBytes.h"

namespace app::window {

namespace {

// SDL_image reads what libpng did not: other formats, and whatever libpng refused (its message
// then names the fault, as it always has).
void DecodeWithSdlImage(SurfaceHandle decoded, const engine::Sprite& sprite, const std::string& from, float drawnWidth,
                        float drawnHeight, DecodedPicture& out) {
  // One 32-bit format on both sides is what the stretch below requires. A failed conversion leaves
  // null, so it ends in the same error branch as a failed load.
  if (decoded) decoded.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!decoded) {
    out.error = "sprite '" + sprite.name + "': cannot load " + from + " (" + IMG_GetError() + ")";
    return;
  }
  // Recorded before shrinking, so the caller learns the picture's own size even when the surface
  // is smaller.
  out.sourceWidth = decoded->w;
  out.sourceHeight = decoded->h;
  const auto [w, h] = TextureSizeFor(decoded->w, decoded->h, drawnWidth, drawnHeight);
  if (w == decoded->w && h == decoded->h) {
    out.surface = std::move(decoded);
    return;
  }
  SurfaceHandle smaller(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!smaller || SDL_SoftStretchLinear(decoded.get(), nullptr, smaller.get(), nullptr) != 0) {
    out.surface = std::move(decoded);  // the whole picture still shows
    return;
  }
  out.surface = std::move(smaller);
}

bool DecodedAsPng(std::string_view bytes, PngPicture::Checks checks, float drawnWidth, float drawnHeight, DecodedPicture& out) {
  std::string why;
  out.surface = PngPicture::Decode(bytes, checks, drawnWidth, drawnHeight, out.sourceWidth, out.sourceHeight, why);
  return out.surface != nullptr;
}

}  // namespace

std::pair<int, int> TextureSizeFor(int sourceWidth, int sourceHeight, float drawnWidth, float drawnHeight) {
  // Returned unchanged, which also keeps the divisions below away from zero.
  if (sourceWidth <= 0 || sourceHeight <= 0) return {sourceWidth, sourceHeight};
  constexpr float kStep = 64;
  // The larger ratio wins, so the texture is big enough both ways. A 1000 by 500 picture drawn at
  // 300 by 200 rounds up to 320 and 256, giving 0.32 and 0.512, so it becomes 512 by 256. Thanks
  // to the steps, a slightly larger drawing often needs no new texture.
  const float wanted = std::max(std::ceil(std::max(drawnWidth, 1.0f) / kStep) * kStep / static_cast<float>(sourceWidth),
                                std::ceil(std::max(drawnHeight, 1.0f) / kStep) * kStep / static_cast<float>(sourceHeight));
  // Negated so that a ratio that is not a number also keeps the full size.
  if (!(wanted < 1)) return {sourceWidth, sourceHeight};
  return {std::max(1, static_cast<int>(std::lround(static_cast<float>(sourceWidth) * wanted))),
          std::max(1, static_cast<int>(std::lround(static_cast<float>(sourceHeight) * wanted)))};
}

DecodedPicture DecodePicture(const engine::Sprite& sprite, const std::filesystem::path& assetsDir, float drawnWidth, float drawnHeight) {
  DecodedPicture out;
  if (sprite.png) {
    // The pack's checksum covered these bytes and their chunks were checked when it was read.
    if (DecodedAsPng(*sprite.png, PngPicture::Checks::ChecksumsAlreadyVerified, drawnWidth, drawnHeight, out)) return out;
    // The stream reads the sprite's bytes in place, so they must stay alive during the load; the
    // final 1 makes SDL_image close the stream.
    SurfaceHandle decoded(IMG_Load_RW(SDL_RWFromConstMem(sprite.png->data(), static_cast<int>(sprite.png->size())), 1));
    DecodeWithSdlImage(std::move(decoded), sprite, "its pack's picture", drawnWidth, drawnHeight, out);
    return out;
  }
  if (sprite.file.empty()) {
    out.error = "sprite '" + sprite.name + "' has no picture";
    return out;
  }
  const std::string from = (assetsDir / sprite.file).string();
  const std::optional<std::string> bytes = engine::ReadFileBytes(from);
  // An unreadable file, another format and a refused PNG all go on to SDL_image, which opens the
  // file again by its path.
  if (bytes && PngPicture::HasSignature(*bytes) && DecodedAsPng(*bytes, PngPicture::Checks::All, drawnWidth, drawnHeight, out))
    return out;
  DecodeWithSdlImage(SurfaceHandle(IMG_Load(from.c_str())), sprite, from, drawnWidth, drawnHeight, out);
  return out;
}

}  // namespace app::window
