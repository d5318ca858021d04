/*
 * Keeps the consent flag and the requested pages in static members, and registers ResetStatics so
 * that StaticState can clear both.
 */
#include "services/ConsentScreen.h"

#include <string>

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"

bool ConsentScreen::consentApplies_ = false;
std::vector<int> ConsentScreen::requests_;

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("ConsentScreen", &ConsentScreen::ResetStatics);
}  // namespace

void ConsentScreen::ResetStatics() {
  consentApplies_ = false;
  requests_.clear();
}

void ConsentScreen::DisplayConsentScreen(int pageNumber) {
  // Recorded before the runtime check, so a request without a runtime is kept too.
  requests_.push_back(pageNumber);
  if (engine::Runtime::HasCurrent())
    engine::Debug::LogWarning("consent screen asked for at page " + std::to_string(pageNumber) +
                              "; the SDK's consent screen is not in the app yet");
}
