// The A/B tests' part of the analytics facade, until the A/B tests exist: no tests, so no groups
// travel with the events. The A/B tests replace this file with the real operations.
#include "sdk/Analytics.h"

namespace Tandem {

void Analytics::CreateABTests() {}

EventParams Analytics::GetABTestParameters() { return {}; }

}  // namespace Tandem
