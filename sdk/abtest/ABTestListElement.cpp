/*
 * Builds one row of the debug panel from a shared test and keeps its text and colours current.
 * UpdateWithData adds buttons without removing earlier ones, so it suits a freshly made row; later
 * changes go through Refresh, which asks Analytics for the group again.
 */
#include "sdk/abtest/ABTestListElement.h"

#include <string>
#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "sdk/abtest/ABTest.h"
#include "sdk/abtest/ABTestGroupButton.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/screens/SdkTemplates.h"

namespace Tandem {

void ABTestListElement::UpdateWithData(std::shared_ptr<ABTest> test) {
  abTest = std::move(test);
  if (!abTest) return;
  SetText();
  engine::GameObject* container = buttonContainer.get();
  if (!container) return;
  const int first = abTest->Percent >= 1 ? 1 : 0;
  for (int group = first; group <= abTest->GroupCount; ++group) {
    engine::GameObject* object = SdkTemplates::Instantiate(world(), "ABTestGroupButton", container);
    if (!object) return;
    object->SetName("ABTestGroupButton" + std::to_string(group));
    // The position counts from the first button made, not from the group number: with first 1,
    // group 3 sits at 2 * (110 + 10) = 240.
    object->rect.anchoredPosition.x = static_cast<float>(group - first) * (kButtonWidth + kButtonGap);
    if (auto* button = object->GetComponent<ABTestGroupButton>()) {
      button->SetGroupId(group);
      button->Name = abTest->Name;
      button->RefreshColour();
    }
  }
}

void ABTestListElement::SetText() {
  engine::Text* text = abTestNameAndValueText.get();
  if (!text || !abTest) return;
  text->text = abTest->Name + ": " + std::to_string(Analytics::GetGroupForABTest(abTest->Name));
}

void ABTestListElement::OnResetButtonClicked() {
  if (!abTest) return;
  // Looked up by name, as SetText does, so the reset acts on the same test whose group the text
  // shows.
  if (ABTest* test = ABTest::Find(Analytics::GetABTests(), abTest->Name)) test->SetCustomGroupID(-1);
  Refresh();
}

void ABTestListElement::Refresh() {
  SetText();
  RefreshButtonColours();
}

void ABTestListElement::RefreshButtonColours() {
  engine::GameObject* container = buttonContainer.get();
  if (!container) return;
  for (ABTestGroupButton* button : container->GetComponentsInChildren<ABTestGroupButton>(true)) button->RefreshColour();
}

}  // namespace Tandem
