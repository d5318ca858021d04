/*
 * Takes the strips of the screen outside the device's safe rectangle, in phone units with y
 * upwards, and fills each through the painter after the view turns it into pixels.
 */
#include "window/DeviceFrame.h"

#include <algorithm>

namespace app::window {

void DrawDeviceFrame(const OverlayPainter& painter, const PhoneView& view, const engine::DeviceProfile& device) {
  const float w = view.phoneWidth(), h = view.phoneHeight();
  const engine::Rect safe = device.safeArea;
  const Rgba8 band{8, 8, 12, 225};
  // Clamping keeps a safe area larger than the screen from giving a band a negative size.
  const float top = std::clamp(safe.y + safe.height, 0.0f, h), bottom = std::clamp(safe.y, 0.0f, h);
  const float left = std::clamp(safe.x, 0.0f, w), right = std::clamp(safe.x + safe.width, 0.0f, w);
  if (top < h) {
    painter.Fill(view.ToPixels({0, top, w, h - top}), band);
    // The notch: a third of the width, centred, as deep as the band.
    const float notchWidth = w / 3;
    painter.Fill(view.ToPixels({(w - notchWidth) / 2, top, notchWidth, h - top}), {0, 0, 0, 255});
  }
  if (bottom > 0) {
    painter.Fill(view.ToPixels({0, 0, w, bottom}), band);
    // The gesture bar's handle.
    painter.Fill(view.ToPixels({w * 0.35f, bottom * 0.4f, w * 0.3f, std::max(bottom * 0.15f, 4.0f)}), {200, 200, 205, 200});
  }
  // The side bands stop at the top and bottom bands, since the translucent colour would come out
  // darker where two overlapped.
  if (left > 0) painter.Fill(view.ToPixels({0, bottom, left, top - bottom}), band);
  if (right < w) painter.Fill(view.ToPixels({right, bottom, w - right, top - bottom}), band);
}

}  // namespace app::window
