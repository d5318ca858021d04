#pragma once
// ABTestDebugPanel: the A/B debug panel of development builds, on the root of the "ABTestCanvas"
// template. Before its first frame it adds one "ABTestElement" row per test of
// Analytics::GetABTests(), in settings order, under `abTestContainer` (named "ABTestElement0",
// "ABTestElement1", … and stacked from the top; a group button is reached by its path from the row,
// "ABTestElement0/buttonContainer/ABTestGroupButton2"). Its close button calls ClosePanel
// (Analytics::HideABTestPanel) and its clear button ClearPreferences, which deletes every key of the
// preferences store — the game's progress and the SDK's install and cohort keys too, so the next
// start behaves as a first install. Debug handlers give no haptic tick.
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace Tandem {

class ABTestDebugPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> abTestContainer;

  void ClosePanel();
  void ClearPreferences();

  // Height of one row and the gap below it, in screen units.
  static constexpr float kRowHeight = 170;
  static constexpr float kRowGap = 10;

 protected:
  void Start() override;
};

}  // namespace Tandem
