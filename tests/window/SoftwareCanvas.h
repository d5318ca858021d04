#pragma once
// Drawing without a display: a software renderer on a surface whose pixels a test reads back.
// SDL runs on its dummy video and audio drivers in every window test, so nothing needs an X server
// or a sound card, whatever the machine has.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "window/Sdl.h"

namespace testing_support {

// Points SDL at its dummy drivers; call before any SDL start-up.
inline void UseDummySdlDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

struct Rgba {
  Uint8 r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

class SoftwareCanvas {
 public:
  SoftwareCanvas(int width, int height) {
    UseDummySdlDrivers();
    ttf_ = TTF_Init() == 0;
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888));
    if (surface_) renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  }
  ~SoftwareCanvas() {
    renderer_.reset();
    surface_.reset();
    if (ttf_) TTF_Quit();
  }
  SoftwareCanvas(const SoftwareCanvas&) = delete;
  SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

  bool ok() const { return ttf_ && renderer_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }

  void Clear(Rgba c = {}) {
    SDL_SetRenderDrawColor(renderer_.get(), c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_.get());
  }
  Rgba At(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Rgba c;
    SDL_GetRGBA(pixel, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  // Pixels in [x0, x1) × [y0, y1) for which `test` holds.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
  int CountAll(const std::function<bool(Rgba)>& test) const { return Count(0, 0, width(), height(), test); }

 private:
  bool ttf_ = false;
  app::window::SurfaceHandle surface_;
  app::window::RendererHandle renderer_;
};

// Near a colour, for edges smoothed by blending.
inline std::function<bool(Rgba)> Near(Rgba want, int tolerance = 24) {
  return [want, tolerance](Rgba c) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance;
  };
}

}  // namespace testing_support
