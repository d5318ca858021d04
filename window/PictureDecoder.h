#pragma once
// PictureDecoder: a sprite's picture — the PNG bytes its bundle carries, else a PNG of the app's
// built-in files — decoded into a surface no larger than it is drawn, on any thread (only SDL's
// surface functions are used, never a renderer). A phone picture is made for the phone's pixels;
// the window shows it smaller, so a texture of the drawn size costs a fraction of the memory and of
// the drawing, and is made again larger should the picture be drawn larger (a bigger window).
// PNG files are read a row at a time and shrunk as the rows come (PngPicture), so no full-size copy
// of a picture drawn smaller is made; other formats, and any PNG libpng refuses, are read whole by
// SDL_image and stretched, and its message is the error.
#include <filesystem>
#include <string>
#include <utility>

#include "window/Sdl.h"
#include "engine/assets/Sprite.h"

namespace app::window {

struct DecodedPicture {
  SurfaceHandle surface;  // RGBA; null when the picture could not be read
  int sourceWidth = 0, sourceHeight = 0;
  std::string error;  // why not, naming where it was read from
};

// The size a texture of a picture of `source` pixels gets when drawn at `drawn` pixels: the drawn
// size rounded up to whole steps of 64 pixels, the picture's own size at most, its aspect kept.
std::pair<int, int> TextureSizeFor(int sourceWidth, int sourceHeight, float drawnWidth, float drawnHeight);

DecodedPicture DecodePicture(const engine::Sprite& sprite, const std::filesystem::path& assetsDir, float drawnWidth, float drawnHeight);

}  // namespace app::window
