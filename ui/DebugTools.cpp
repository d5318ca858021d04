/*
 * Keeps one replaceable callback for each debug tool; a Show call runs the one last set, or logs a
 * warning while it is empty.
 */
#include "ui/DebugTools.h"

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"

std::function<void()> DebugTools::abTestPanel_;
std::function<void()> DebugTools::mediationDebugger_;

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("DebugTools", &DebugTools::Reset);
}  // namespace

// A second call replaces the first, and an empty function takes the tool away again.
void DebugTools::SetABTestPanel(std::function<void()> show) { abTestPanel_ = std::move(show); }
void DebugTools::SetMediationDebugger(std::function<void()> show) { mediationDebugger_ = std::move(show); }

// Empty functions test false, so both buttons go back to logging.
void DebugTools::Reset() {
  abTestPanel_ = nullptr;
  mediationDebugger_ = nullptr;
}

void DebugTools::ShowABTestPanel() {
  if (abTestPanel_)
    abTestPanel_();
  else
    engine::Debug::LogWarning("debug button: the A/B test panel is not part of this build yet");
}

void DebugTools::ShowMediationDebugger() {
  if (mediationDebugger_)
    mediationDebugger_();
  else
    engine::Debug::LogWarning("debug button: the mediation debugger is not part of this build yet");
}
