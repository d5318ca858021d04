/*
 * Reads the rendered frame into a surface when a request is pending, and writes it as a PNG if a
 * file was named. Take must run before the frame is presented.
 */
#include "window/FrameCapture.h"

#include <SDL_image.h>

namespace app::window {

std::optional<FrameCapture::Saved> FrameCapture::Take(SDL_Renderer* renderer) {
  if (!Pending()) return std::nullopt;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  frame_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  // A failed read drops the surface, so Save reports the error instead of writing blank pixels.
  if (frame_ && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, frame_->pixels, frame_->pitch) != 0) frame_.reset();
  wanted_ = false;
  if (!screenshot_) return std::nullopt;
  Saved saved{std::move(*screenshot_), ""};
  // A moved-from optional still holds a value; without the reset Pending would stay true.
  screenshot_.reset();
  Save(saved.file, saved.error);
  return saved;
}

bool FrameCapture::Save(const std::string& file, std::string& error) const {
  if (!frame_) {
    error = std::string("cannot read the frame back: ") + SDL_GetError();
    return false;
  }
  if (IMG_SavePNG(frame_.get(), file.c_str()) != 0) {
    error = std::string("cannot write it: ") + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace app::window
