/*
 * Creates the consent canvas on first use and shows the requested page of its panel. The reference
 * to the canvas is shared by all calls and cleared by ResetStatics.
 */
#include "sdk/consent/ConsentScreen.h"

#include "engine/base/StaticState.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "sdk/consent/DataPermissionPanel.h"
#include "sdk/screens/SdkTemplates.h"

namespace Tandem {

engine::Ref<engine::GameObject> ConsentScreen::dataPermissionPanel;

namespace {
// Registers during static initialisation, before any call can fill the reference.
const bool kStaticsRegistered = engine::StaticState::Register("Tandem::ConsentScreen", &ConsentScreen::ResetStatics);
}  // namespace

void ConsentScreen::ResetStatics() {
  dataPermissionPanel.Reset();
}

void ConsentScreen::DisplayConsentScreen(int pageNumber) {
  if (!engine::Runtime::HasCurrent()) return;
  engine::World& world = engine::Runtime::Current().world;
  if (!dataPermissionPanel) {
    engine::GameObject* canvas = SdkTemplates::Instantiate(world, "DataCanvas");
    // The reference stays empty here, so the next call tries again.
    if (!canvas) return;
    world.DontDestroyOnLoad(canvas);
    dataPermissionPanel = canvas;
  }
  auto* panel = dataPermissionPanel->GetComponentInChildren<DataPermissionPanel>(true);
  if (!panel) return;
  // Activation brings up page 0, so SetPage has to come after it.
  panel->gameObject().SetActive(true);
  panel->SetPage(pageNumber);
}

}  // namespace Tandem
