#pragma once
// ABTestListElement: one row of the A/B debug panel (the "ABTestElement" template): the test's name
// and group as text, one "ABTestGroupButton" per group it can be forced into, and a reset button.
//
// UpdateWithData(test) remembers the test, writes the text ("Name: group") and adds the group
// buttons under `buttonContainer`, left to right, named "ABTestGroupButton" + group: groups 1 to
// GroupCount for a test everybody is in (Percent 1 or more), 0 to GroupCount otherwise, each
// coloured green when it is the player's group. The reset button (OnResetButtonClicked) removes the
// forced group of the test with this row's name; Refresh rewrites the text and recolours the buttons.
#include <memory>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace Tandem {

class ABTest;

class ABTestListElement : public engine::Component {
 public:
  engine::Ref<engine::Text> abTestNameAndValueText;
  engine::Ref<engine::GameObject> buttonContainer;
  std::shared_ptr<ABTest> abTest;

  void UpdateWithData(std::shared_ptr<ABTest> test);
  void SetText();
  void OnResetButtonClicked();
  void Refresh();

  // Width of one group button and the gap after it, in screen units.
  static constexpr float kButtonWidth = 110;
  static constexpr float kButtonGap = 10;

 private:
  void RefreshButtonColours();
};

}  // namespace Tandem
