/*
 * Converts the device's safe area from pixels to anchor fractions of the screen; OnEnable and
 * Start both run the same fit, which overwrites the anchors from the profile, so repeating it adds
 * nothing up.
 */
#include "sdk/screens/ResolveNotch.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace Tandem {

void ResolveNotch::Awake() { panel = &gameObject(); }

void ResolveNotch::OnEnable() { FitToSafeArea(); }

void ResolveNotch::Start() { FitToSafeArea(); }

void ResolveNotch::FitToSafeArea() {
  engine::GameObject* target = panel.get();
  const engine::DeviceProfile& device = runtime().device;
  // The profile reader refuses screens below 1 pixel; a hand-made profile could still hold 0.
  if (!target || device.screenWidth <= 0 || device.screenHeight <= 0) return;
  const float width = static_cast<float>(device.screenWidth);
  const float height = static_cast<float>(device.screenHeight);
  const engine::Rect& safe = device.safeArea;
  // On a 1000 by 2000 screen whose safe area starts at (0, 100) and measures 1000 by 1800, the
  // anchors run from (0, 0.05) to (1, 0.95).
  target->rect.anchorMin = {safe.x / width, bannerEnabled ? safe.y / height : 0.0f};
  target->rect.anchorMax = {(safe.x + safe.width) / width, (safe.y + safe.height) / height};
}

}  // namespace Tandem
