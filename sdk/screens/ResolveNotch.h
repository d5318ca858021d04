#pragma once
// ResolveNotch: fits a UI panel to the device's safe area (the part of the screen free of notches
// and system bars). Before the first frame and whenever it is enabled, it reads the safe area and
// the screen size from the device profile, in pixels, and sets the panel's anchors to
//   minimum ((safe left) / width, bannerEnabled ? (safe bottom) / height : 0)
//   maximum ((safe left + safe width) / width, (safe bottom + safe height) / height)
// so with bannerEnabled false the panel reaches down to the screen's edge, ignoring the bottom
// inset. `panel` is the object's own rectangle, taken on creation. (There is no desktop editor here,
// so it never repeats the fit every frame.)
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace Tandem {

class ResolveNotch : public engine::Component {
 public:
  engine::Ref<engine::GameObject> panel;
  bool bannerEnabled = false;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  void FitToSafeArea();
};

}  // namespace Tandem
