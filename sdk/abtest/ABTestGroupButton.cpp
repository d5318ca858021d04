/*
 * Drives one group button of a debug row. A tap forces the group on the test found by name, then
 * asks the enclosing row to refresh, which leads back to RefreshColour on the buttons under it.
 */
#include "sdk/abtest/ABTestGroupButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/abtest/ABTest.h"
#include "sdk/abtest/ABTestListElement.h"
#include "sdk/analytics/Analytics.h"

namespace Tandem {

namespace {
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};
}  // namespace

void ABTestGroupButton::SetGroupId(int value) {
  GroupID = value;
  // The label is a child: the button's own image takes the taps.
  for (const auto& child : gameObject().children())
    if (auto* label = child->GetComponentInChildren<engine::Text>(true)) {
      label->text = std::to_string(value);
      return;
    }
}

void ABTestGroupButton::RefreshColour() {
  if (auto* image = GetComponent<engine::Image>()) image->color = Analytics::GetGroupForABTest(Name) == GroupID ? kGreen : kWhite;
}

void ABTestGroupButton::Start() {
  auto* button = GetComponent<engine::Button>();
  if (!button) return;
  button_ = button;
  // The handler holds a Ref, so a click that arrives after this component is gone does nothing.
  button->AddListener([self = RefTo(this)] {
    if (self) self->OnButtonClicked();
  });
}

void ABTestGroupButton::OnDestroy() {
  // This component is the only one that handles its button's clicks.
  if (engine::Button* button = button_.get()) button->RemoveAllListeners();
}

void ABTestGroupButton::OnButtonClicked() {
  if (ABTest* test = ABTest::Find(Analytics::GetABTests(), Name)) test->SetCustomGroupID(GroupID);
  // The whole row refreshes, because the button that was green before has to turn white as well.
  if (auto* row = gameObject().GetComponentInParent<ABTestListElement>()) row->Refresh();
}

}  // namespace Tandem
