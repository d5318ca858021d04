/*
 * Builds the widget trees of the A/B debug panel in code. A builder creates its root under the
 * given parent, adds the component that drives it, fills the references that component has and
 * returns the root. The sizes used here come from the constants by which the panel and the row
 * space their children, so the two stay in step.
 */
#include "sdk/abtest/ABTestTemplates.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "sdk/abtest/ABTestDebugPanel.h"
#include "sdk/abtest/ABTestGroupButton.h"
#include "sdk/abtest/ABTestListElement.h"
#include "sdk/screens/StayOnTop.h"
#include "sdk/screens/TemplateWidgets.h"

namespace Tandem {

using namespace widgets;

engine::GameObject* BuildABTestCanvas(engine::World& world, engine::GameObject* parent) {
  engine::GameObject* root = Backdrop(world, "ABTestCanvas", parent, Span({0, 0}, {1, 1}), {0, 0, 0, 0.85f}, true);
  auto* panel = root->AddComponent<ABTestDebugPanel>();
  root->AddComponent<StayOnTop>()->sortingOrder = StayOnTop::kDebugPanel;
  Label(world, "abTestTitle", root, Span({0.05f, 0.92f}, {0.95f, 0.98f}), "A/B tests", 56, {1, 1, 1, 1});
  panel->abTestContainer = Panel(world, "abTestContainer", root, Span({0.02f, 0.12f}, {0.98f, 0.9f}));
  // The click handlers capture this Ref, so a tap after the panel is destroyed finds it empty and
  // does nothing.
  engine::Ref<ABTestDebugPanel> self(panel);
  ButtonWithLabel(world, "clearPreferences", root, Span({0.05f, 0.03f}, {0.45f, 0.09f}), "Clear preferences",
                  {0.8f, 0.2f, 0.2f, 1})
      ->AddListener([self] {
        if (self) self->ClearPreferences();
      });
  ButtonWithLabel(world, "closePanel", root, Span({0.55f, 0.03f}, {0.95f, 0.09f}), "Close")->AddListener([self] {
    if (self) self->ClosePanel();
  });
  return root;
}

engine::GameObject* BuildABTestElement(engine::World& world, engine::GameObject* parent) {
  engine::RectTransform rowRect = Span({0, 1}, {1, 1});
  // With the pivot on the top edge, the panel's negative y offsets move a row down by its full
  // height and gap.
  rowRect.pivot = {0.5f, 1};
  rowRect.sizeDelta = {0, ABTestDebugPanel::kRowHeight};
  engine::GameObject* root = Backdrop(world, "ABTestElement", parent, rowRect, {0.95f, 0.95f, 0.95f, 1}, false);
  auto* element = root->AddComponent<ABTestListElement>();
  element->abTestNameAndValueText = Label(world, "abTestNameAndValueText", root, Span({0.02f, 0.6f}, {0.98f, 1}), "", 44);
  element->buttonContainer = Panel(world, "buttonContainer", root, Span({0.02f, 0.05f}, {0.78f, 0.6f}));
  engine::Ref<ABTestListElement> self(element);
  ButtonWithLabel(world, "onResetButtonClicked", root, Span({0.8f, 0.05f}, {0.98f, 0.6f}), "Reset")->AddListener([self] {
    if (self) self->OnResetButtonClicked();
  });
  return root;
}

engine::GameObject* BuildABTestGroupButton(engine::World& world, engine::GameObject* parent) {
  // Half of the row height of 170 makes a button of 110 by 85 units.
  engine::RectTransform rect =
      Box({0, 0.5f}, {0, 0.5f}, {0, 0}, {ABTestListElement::kButtonWidth, ABTestDebugPanel::kRowHeight * 0.5f});
  engine::Button* button = ButtonWithLabel(world, "ABTestGroupButton", parent, rect, "", {1, 1, 1, 1});
  engine::GameObject& root = button->gameObject();
  if (auto* label = root.GetComponentInChildren<engine::Text>()) label->color = {0.1f, 0.1f, 0.1f, 1};
  // No click handler is wired here, because ABTestGroupButton adds its own in Start.
  root.AddComponent<ABTestGroupButton>();
  return &root;
}

}  // namespace Tandem
