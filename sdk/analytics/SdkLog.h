#pragma once
// SdkLog: the SDK's diagnostics go through here so that the settings' LogLevel
// (Analytics::settings) can silence them. A message is written to the engine's debug log only when
// LogLevel is at most its severity. Without a live runtime there is no log to write to and the
// message is dropped. Messages that have no severity go to the debug log directly.
#include <string_view>

#include "sdk/analytics/LogLevel.h"

namespace Tandem {

void SdkLog(LogLevel severity, std::string_view text);

}  // namespace Tandem
