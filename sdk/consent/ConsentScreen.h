#pragma once
// ConsentScreen: the consent screen (DataPermissionPanel in the "DataCanvas" template) behind
// AdManager::DisplayConsentScreen, which the advert manager's consent check and the game's settings
// panel call.
//
// DisplayConsentScreen(page): the first call instantiates "DataCanvas" as a root that survives
// scene loads and remembers it in `dataPermissionPanel` (the screen hides itself on creation);
// every call then finds the DataPermissionPanel in it, inactive ones included, activates its object
// (page 0, the "consent_screen_opened" event, muted) and shows the page asked for. The canvas lives
// as long as the process; without a runtime there is no screen to show and the call does nothing.
//
// All of it is process-wide state, reset with every runtime start. Main thread only.
#include "engine/base/Ref.h"

namespace engine {
class GameObject;
}

namespace Tandem {

class ConsentScreen {
 public:
  static engine::Ref<engine::GameObject> dataPermissionPanel;

  static void DisplayConsentScreen(int pageNumber);
  static void ResetStatics();
};

}  // namespace Tandem
