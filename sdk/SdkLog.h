#pragma once
// SdkLog: the SDK's diagnostics go through here so that the configured Analytics::logLevel can
// silence them. A message is written to the engine's debug log only when logLevel is at most its
// severity. Without a live runtime there is no log to write to and the message is dropped.
#include <string_view>

#include "sdk/LogLevel.h"

namespace Tandem {

void SdkLog(LogLevel severity, std::string_view text);

}  // namespace Tandem
