#pragma once
// DeviceFrame: what the phone itself puts over the app's picture — the parts of the screen outside
// the device profile's safe area, shown dark as a status bar and gesture bar are, with the camera
// notch solid black in the top band. Drawn after the scene, as the phone's own glass would be.
#include "window/OverlayPainter.h"
#include "engine/services/DeviceProfile.h"

namespace app::window {

void DrawDeviceFrame(const OverlayPainter& painter, const PhoneView& view, const engine::DeviceProfile& device);

}  // namespace app::window
