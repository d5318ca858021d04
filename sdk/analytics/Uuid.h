#pragma once
// Random identifiers for the SDK (session ids, event ids): a version-4 UUID written as 32 lowercase
// hexadecimal digits without dashes. The bits come from std::random_device, never from the
// engine's seeded random numbers: two runs with the same --seed are still two sessions, and their
// events must stay apart at the collector.
#include <string>

namespace Tandem {

std::string NewUuidHex();

}  // namespace Tandem
