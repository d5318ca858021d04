// The A/B part of the Analytics facade: the tests, their groups for the events, the debug panel
// and the mediation SDK's remote variables.
#include <memory>

#include "engine/base/StaticState.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "platform/Mediation.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/SdkLog.h"
#include "sdk/screens/SdkTemplates.h"

namespace Tandem {

std::vector<std::shared_ptr<ABTest>> Analytics::ABTests;
engine::Ref<engine::GameObject> Analytics::_abTestPanel;

namespace {

void ResetABTestStatics() {
  Analytics::ABTests.clear();
  Analytics::_abTestPanel.Reset();
}

const bool kStaticsRegistered = engine::StaticState::Register("Tandem::Analytics.ABTests", &ResetABTestStatics);

}  // namespace

void Analytics::CreateABTests() { CreateABTests(settings.ABTestElements); }

void Analytics::CreateABTests(const std::vector<ABTestElement>& rows) {
  ABTests.clear();
  for (const ABTestElement& row : rows) ABTests.push_back(std::make_shared<ABTest>(row));
}

int Analytics::GetGroupForABTest(const std::string& abTestName) {
  if (ABTest* test = ABTest::Find(ABTests, abTestName)) return test->GroupID();
  SdkLog(LogLevel::ERROR, "AB Test not found: " + abTestName);
  return -1;
}

const std::vector<std::shared_ptr<ABTest>>& Analytics::GetABTests() { return ABTests; }

EventParams Analytics::GetABTestParameters() {
  EventParams parameters;
  // A name given to two rows answers with its first test, as GetGroupForABTest does.
  for (const auto& test : ABTests)
    if (std::string key = "ab_" + test->Name; !parameters.Contains(key)) parameters.Set(std::move(key), test->GroupID());
  return parameters;
}

// No mediation SDK to ask answers as one without the variable would.
std::string Analytics::GetMediationVariable(const std::string& key, const std::string& defaultValue) {
  if (!platform::MediationSdk::HasCurrent()) return defaultValue;
  return platform::MediationSdk::Current().GetVariable(key, defaultValue);
}

void Analytics::ShowABTestPanel() {
  engine::World& world = engine::Runtime::Current().world;
  engine::GameObject* panel = SdkTemplates::Instantiate(world, "ABTestCanvas");
  if (!panel) return;
  world.DontDestroyOnLoad(panel);
  _abTestPanel = panel;
}

void Analytics::HideABTestPanel() {
  engine::GameObject* panel = _abTestPanel.get();
  _abTestPanel.Reset();
  if (panel) panel->world().Destroy(panel);
}

}  // namespace Tandem
