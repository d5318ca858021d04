#pragma once
// PhoneWindow: the SDL window that previews the phone — titled and sized by the device profile (at
// `--scale`, or what fits the display, at most 0.4 of the phone's pixels), its renderer, the scene
// renderer that draws the draw list and the painter of everything drawn over it. The phone's screen
// keeps its aspect in any window size (PhoneView); the rest is letterbox. Opened after SDL has
// started; main thread only.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "window/FontLibrary.h"
#include "window/OverlayPainter.h"
#include "window/PhoneView.h"
#include "window/SceneRenderer.h"
#include "window/Sdl.h"
#include "engine/render/DrawList.h"
#include "engine/services/DeviceProfile.h"

namespace app::window {

class PhoneWindow {
 public:
  // Throws std::runtime_error naming what could not open (the window, its renderer). The scene
  // renderer's faults go to `errors`.
  void Open(const engine::DeviceProfile& device, std::optional<double> scale, FontLibrary& fonts,
            const std::filesystem::path& assetsDir, std::function<void(const std::string&)> errors);

  // The view again, for a phone screen of `screen` in the window's size now.
  void Fit(const engine::Rect& screen);
  // The phone point under a window point (mouse positions are in window points, which may be fewer
  // than the picture's pixels); nothing on the letterbox.
  std::optional<engine::Vec2> PhonePointAt(float windowX, float windowY) const;
  // The phone screen as the draw list gives it, the letterbox bars and the device's frame.
  void Draw(const engine::DrawList& list, const engine::DeviceProfile& device);
  // Shows what was drawn and ends the frame for the caches.
  void Present();

  // True once after the view changed or the window system may have lost what was shown.
  bool TakeChanged() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
  }
  void MarkChanged() { changed_ = true; }

  const PhoneView& view() const { return view_; }
  SDL_Window* window() const { return window_.get(); }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  SceneRenderer& scene() { return *scene_; }
  const OverlayPainter& painter() const { return *painter_; }

 private:
  WindowHandle window_;
  RendererHandle renderer_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<OverlayPainter> painter_;
  PhoneView view_;
  bool changed_ = true;
};

}  // namespace app::window
