#pragma once
// StayOnTop: keeps an SDK screen's root over the scene. The scene is drawn, and taps are tested,
// root by root in order, so a root made before the scene's own (the consent screen can come up
// while the first scene is still loading the game scene) would end under the game's canvas, its
// buttons covered. Once a frame the component moves its root behind every later root that is not
// an SDK screen of an equal or higher `sortingOrder`; after a scene load it is on top again from
// the next frame on. Only a root moves; a StayOnTop below a parent does nothing.
#include "engine/scene/Component.h"

namespace Tandem {

class StayOnTop : public engine::Component {
 public:
  int sortingOrder = 0;

  // The orders of the SDK's screens: the A/B debug panel goes over the consent screen.
  static constexpr int kConsentScreen = 100;
  static constexpr int kDebugPanel = 200;

 protected:
  void Update() override;
};

}  // namespace Tandem
