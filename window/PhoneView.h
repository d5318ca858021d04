#pragma once
// PhoneView: where the phone's screen sits in the window. The phone's screen (its resolution, in
// the draw list's units: origin bottom-left, y up) is scaled to fit the window's drawing area
// whole, keeping its aspect, and centred; the rest is letterbox. Pixels count from the window's
// top-left corner, y down, as SDL's do. Pure arithmetic, so input and drawing agree by
// construction.
#include <algorithm>
#include <optional>

#include "engine/base/Math.h"

namespace app::window {

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

class PhoneView {
 public:
  PhoneView() = default;
  PhoneView(float phoneWidth, float phoneHeight, int pixelWidth, int pixelHeight)
      : phoneW_(phoneWidth), phoneH_(phoneHeight), pixelW_(pixelWidth), pixelH_(pixelHeight) {
    if (phoneW_ > 0 && phoneH_ > 0 && pixelW_ > 0 && pixelH_ > 0)
      scale_ = std::min(static_cast<float>(pixelW_) / phoneW_, static_cast<float>(pixelH_) / phoneH_);
    offsetX_ = (static_cast<float>(pixelW_) - phoneW_ * scale_) / 2;
    offsetY_ = (static_cast<float>(pixelH_) - phoneH_ * scale_) / 2;
  }

  // Window pixels per phone unit.
  float scale() const { return scale_; }
  float phoneWidth() const { return phoneW_; }
  float phoneHeight() const { return phoneH_; }
  int pixelWidth() const { return pixelW_; }
  int pixelHeight() const { return pixelH_; }

  engine::Vec2 ToPixel(engine::Vec2 phone) const { return {offsetX_ + phone.x * scale_, offsetY_ + (phoneH_ - phone.y) * scale_}; }
  PixelRect ToPixels(const engine::Rect& r) const {
    return {offsetX_ + r.x * scale_, offsetY_ + (phoneH_ - r.y - r.height) * scale_, r.width * scale_, r.height * scale_};
  }
  // The phone point under a window pixel; nothing on the letterbox.
  std::optional<engine::Vec2> ToPhone(float px, float py) const {
    if (scale_ <= 0) return std::nullopt;
    const float x = (px - offsetX_) / scale_, y = phoneH_ - (py - offsetY_) / scale_;
    if (x < 0 || y < 0 || x > phoneW_ || y > phoneH_) return std::nullopt;
    return engine::Vec2{x, y};
  }
  // The phone's whole screen in window pixels.
  PixelRect Screen() const { return {offsetX_, offsetY_, phoneW_ * scale_, phoneH_ * scale_}; }

 private:
  float phoneW_ = 0, phoneH_ = 0;
  int pixelW_ = 0, pixelH_ = 0;
  float scale_ = 0, offsetX_ = 0, offsetY_ = 0;
};

}  // namespace app::window
