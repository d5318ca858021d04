#pragma once
// A group of widgets that enters and leaves the screen as one: it slides between a hidden and a
// shown anchored position, and its buttons take taps only once a slide-in has ended. The group's
// interactable buttons are the only record of whether it is shown.
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Tween.h"
#include "engine/ui/Button.h"

class UISet : public engine::Component {
 public:
  engine::Vec2 enabledAnchorPos;
  engine::Vec2 disabledAnchorPos;
  float moveTime = 0;
  // The object whose layout rectangle slides: the group's root, this component's own object.
  engine::Ref<engine::GameObject> rectTransform;
  std::vector<engine::Ref<engine::Button>> buttons;

  void EnableSet();
  void DisableSet();
  float GetMoveTime() const { return moveTime; }

 protected:
  void Awake() override;

 private:
  void FirstUse();
  void PlaceHidden();
  void SetButtonsInteractable(bool interactable);
  void Slide(engine::Vec2 to);
  bool firstUseDone_ = false;
  engine::Tween slide_;
};
