#pragma once
// ABTestGroupButton: one group button of an A/B debug row (the "ABTestGroupButton" template).
// SetGroupId stores the group and writes it into the button's child label. Before its first frame
// the button takes OnButtonClicked as its click handler (and drops it on destruction): a tap forces
// this group on the test named `Name` (a group above its GroupCount is ignored by the test), then
// the row rewrites its text and recolours its buttons. RefreshColour makes the button's image green
// while the test's group is this one, white otherwise.
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
}

namespace Tandem {

class ABTestGroupButton : public engine::Component {
 public:
  int GroupID = 0;
  std::string Name;

  int GroupId() const { return GroupID; }
  void SetGroupId(int value);
  void RefreshColour();
  void OnButtonClicked();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Button> button_;
};

}  // namespace Tandem
