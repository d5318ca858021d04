#pragma once
// ConsentScreen: the entry to the consent screen (DataPermissionPanel in the "DataCanvas" template)
// for the advert manager and the game's settings panel.
//
// DisplayConsentScreen(page): the first call instantiates "DataCanvas" as a root that survives
// scene loads and remembers it in `dataPermissionPanel` (the screen hides itself on creation);
// every call then finds the DataPermissionPanel in it, inactive ones included, activates its object
// (page 0, the "consent_screen_opened" event, muted) and shows the page asked for. The canvas lives
// as long as the process; without a runtime there is no screen to show and the call does nothing.
//
// The screen's two calls into the advert manager go through `setHasUserConsent` (advertising
// consent: the mediation SDK is told and loading restarts) and `visibilityChanged` (the screen was
// shown or hidden). The advert manager sets both to its own AdManager::SetHasUserConsent and
// AdManager::ConsentScreenVisibilityChanged when it starts; while they are unset the screen still
// stores the consents and sets the attribution SDK's offline mode itself.
//
// All of it is process-wide state, reset with every runtime start. Main thread only.
#include <functional>

#include "engine/base/Ref.h"

namespace engine {
class GameObject;
}

namespace Tandem {

class ConsentScreen {
 public:
  static engine::Ref<engine::GameObject> dataPermissionPanel;
  static std::function<void(bool isGranted)> setHasUserConsent;
  static std::function<void(bool visible)> visibilityChanged;

  static void DisplayConsentScreen(int pageNumber);
  static void ResetStatics();
};

}  // namespace Tandem
