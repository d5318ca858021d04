/*
 * Fills the debug panel with a row per configured test when the component starts, and passes its
 * button taps on to the facade and the preferences store.
 */
#include "sdk/abtest/ABTestDebugPanel.h"

#include <string>

#include "engine/runtime/Facades.h"
#include "engine/scene/GameObject.h"
#include "sdk/abtest/ABTestListElement.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/screens/SdkTemplates.h"

namespace Tandem {

void ABTestDebugPanel::Start() {
  engine::GameObject* container = abTestContainer.get();
  if (!container) return;
  const auto& tests = Analytics::GetABTests();
  for (std::size_t i = 0; i < tests.size(); ++i) {
    engine::GameObject* row = SdkTemplates::Instantiate(world(), "ABTestElement", container);
    if (!row) return;
    row->SetName("ABTestElement" + std::to_string(i));
    // Rows step downwards by height plus gap: row 2 sits at -2 * (170 + 10) = -360.
    row->rect.anchoredPosition.y = -static_cast<float>(i) * (kRowHeight + kRowGap);
    if (auto* element = row->GetComponent<ABTestListElement>()) element->UpdateWithData(tests[i]);
  }
}

void ABTestDebugPanel::ClosePanel() { Analytics::HideABTestPanel(); }

void ABTestDebugPanel::ClearPreferences() { engine::PlayerPrefs::DeleteAll(); }

}  // namespace Tandem
