/*
 * Compares this object's root with the roots after it and, when one of them should lie below,
 * moves it to the end.
 */
#include "sdk/screens/StayOnTop.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Tandem {

void StayOnTop::Update() {
  engine::GameObject& self = gameObject();
  if (self.parent()) return;
  const auto& roots = world().roots();
  auto at = std::find_if(roots.begin(), roots.end(), [&](const auto& root) { return root.get() == &self; });
  if (at == roots.end()) return;
  // Equal orders do not count, so two such screens never swap places frame after frame. Order 100
  // stays before 200, while 200 before 100 moves.
  const bool belowAnother = std::any_of(std::next(at), roots.end(), [&](const auto& root) {
    const auto* other = root->template GetComponent<StayOnTop>();
    return !other || other->sortingOrder < sortingOrder;
  });
  if (belowAnother) world().SetParent(&self, nullptr);  // to the end of the roots, drawn last
}

}  // namespace Tandem
