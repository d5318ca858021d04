/*
 * Open builds the window, its renderer, the scene renderer and the painter in that order, because
 * each needs an earlier one. Fit then computes the view that both Draw and PhonePointAt rely on,
 * so it has to run before them and again after a resize. A frame is Draw, then any overlays
 * through the painter, then Present.
 */
#include "window/PhoneWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "window/DeviceFrame.h"

namespace app::window {

namespace {

std::string Title(const engine::DeviceProfile& d) {
  return "Tobin — " + d.name + " (" + d.platform + ", " + std::to_string(d.screenWidth) + "×" + std::to_string(d.screenHeight) + ", " +
         std::to_string(static_cast<int>(std::lround(d.dpi))) + " dpi)";
}

}  // namespace

void PhoneWindow::Open(const engine::DeviceProfile& device, std::optional<double> scaleAsked, FontLibrary& fonts,
                       const std::filesystem::path& assetsDir, std::function<void(const std::string&)> errors) {
  // Stays at 0.4 when no scale was asked for and the display's bounds cannot be read.
  double scale = 0.4;
  if (scaleAsked) {
    scale = *scaleAsked;
  } else if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    // Only the height is compared: a phone 2400 pixels high on a display with 900 usable gets 0.92
    // * 900 / 2400 = 0.345, a window 828 high.
    scale = std::min(0.4, 0.92 * usable.h / device.screenHeight);
  }
  const int w = std::max(1, static_cast<int>(std::lround(device.screenWidth * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(device.screenHeight * scale)));
  window_.reset(SDL_CreateWindow(Title(device).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                 SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE));
  if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
  // Falls back to drawing on the processor when no accelerated renderer can be made.
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  if (SDL_RendererInfo info; std::getenv("TOBIN_PLAY_VERBOSE") && SDL_GetRendererInfo(renderer_.get(), &info) == 0)
    std::fprintf(stderr, "renderer %s\n", info.name);
  scene_ = std::make_unique<SceneRenderer>(renderer_.get(), fonts, assetsDir);
  scene_->SetErrorSink(std::move(errors));
  // Borrows the scene renderer's text cache, so the scene renderer must exist first and outlive
  // the painter.
  painter_ = std::make_unique<OverlayPainter>(renderer_.get(), scene_->texts());
}

void PhoneWindow::Fit(const engine::Rect& screen) {
  changed_ = true;
  int w = 0, h = 0;
  // Asks for the renderer's size in pixels, which can exceed the window's size in points.
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  view_ = PhoneView(screen.width, screen.height, w, h);
}

std::optional<engine::Vec2> PhoneWindow::PhonePointAt(float windowX, float windowY) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  // Turns points into pixels: a view 800 pixels wide in a window of 400 points gives 2, so x 100
  // becomes 200. A window of zero size uses 1 to avoid dividing by zero.
  const float sx = ww > 0 ? static_cast<float>(view_.pixelWidth()) / static_cast<float>(ww) : 1;
  const float sy = wh > 0 ? static_cast<float>(view_.pixelHeight()) / static_cast<float>(wh) : 1;
  return view_.ToPhone(windowX * sx, windowY * sy);
}

void PhoneWindow::Draw(const engine::DrawList& list, const engine::DeviceProfile& device) {
  SDL_Renderer* r = renderer_.get();
  // One pass over the window: black for the phone, then the letterbox bars, if any, beside it.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  const PixelRect screen = view_.Screen();
  const float w = static_cast<float>(view_.pixelWidth()), h = static_cast<float>(view_.pixelHeight());
  scene_->Draw(list, view_);
  // The bars come after the scene, so they cover whatever it drew past the phone's edges.
  SDL_SetRenderDrawColor(r, 32, 32, 36, 255);
  // A 1080 by 2400 phone in 400 by 800 pixels is 360 wide, leaving side bars of 20. The top and
  // bottom bars then have no height and are skipped, as are slivers under half a pixel.
  for (const SDL_FRect bar : {SDL_FRect{0, 0, screen.x, h}, SDL_FRect{screen.x + screen.w, 0, w - screen.x - screen.w, h},
                              SDL_FRect{0, 0, w, screen.y}, SDL_FRect{0, screen.y + screen.h, w, h - screen.y - screen.h}})
    if (bar.w >= 0.5f && bar.h >= 0.5f) SDL_RenderFillRectF(r, &bar);
  DrawDeviceFrame(*painter_, view_, device);
}

void PhoneWindow::Present() {
  SDL_RenderPresent(renderer_.get());
  scene_->EndFrame();
}

}  // namespace app::window
