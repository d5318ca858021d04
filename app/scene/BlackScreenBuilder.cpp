#include "app/scene/BlackScreenBuilder.h"

#include "app/scene/Tinted.h"
#include "core/BlackScreen.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/ui/CanvasGroup.h"

namespace app {

BlackScreen* BuildBlackScreen(engine::SceneBuilder& b, engine::GameObject* canvas) {
  // Clear at first, and letting taps through while it is.
  return b.Object("blackScreen", canvas)
      .Fill()
      .With<engine::Image>(Tinted({0, 0, 0, 1}))
      .With<engine::CanvasGroup>([](engine::CanvasGroup& group) {
        group.alpha = 0;
        group.blocksRaycasts = false;
      })
      .Add<BlackScreen>();
}

}  // namespace app
