#pragma once
// The A/B debug panel's three templates, built in code (found by name through SdkTemplates):
//   "ABTestCanvas"       full screen, catches every tap, stays over the scene (StayOnTop):
//                        ABTestDebugPanel, a title, the row
//                        container "abTestContainer" and the buttons "closePanel" (ClosePanel) and
//                        "clearPreferences" (ClearPreferences)
//   "ABTestElement"      one row, stretched across the top of its parent: ABTestListElement, the text
//                        "abTestNameAndValueText", the group button container "buttonContainer" and
//                        the reset button "onResetButtonClicked" (OnResetButtonClicked)
//   "ABTestGroupButton"  a white button with ABTestGroupButton and its child label
//                        "ABTestGroupButtonLabel"
// Each builder makes the tree under `parent` and wires it; SdkTemplates::Instantiate wakes it.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace Tandem {

engine::GameObject* BuildABTestCanvas(engine::World& world, engine::GameObject* parent);
engine::GameObject* BuildABTestElement(engine::World& world, engine::GameObject* parent);
engine::GameObject* BuildABTestGroupButton(engine::World& world, engine::GameObject* parent);

}  // namespace Tandem
