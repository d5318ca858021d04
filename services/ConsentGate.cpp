/*
 * Keeps the consent flag and the requested pages in static members, and registers ResetStatics so
 * that StaticState can clear both.
 */
#include "services/ConsentGate.h"

#include <string>

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"

bool ConsentGate::consentApplies_ = false;
std::vector<int> ConsentGate::requests_;

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("ConsentGate", &ConsentGate::ResetStatics);
}  // namespace

void ConsentGate::ResetStatics() {
  consentApplies_ = false;
  requests_.clear();
}

void ConsentGate::DisplayConsentScreen(int pageNumber) {
  requests_.push_back(pageNumber);
  // The page is recorded above even without a current runtime; only the warning needs one.
  if (engine::Runtime::HasCurrent())
    engine::Debug::LogWarning("consent screen asked for at page " + std::to_string(pageNumber) +
                              "; the SDK's consent screen is not in the app yet");
}
