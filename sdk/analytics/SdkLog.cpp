/*
 * Drops messages below the configured level and passes the rest to the current runtime's log under
 * the matching engine severity.
 */
#include "sdk/analytics/SdkLog.h"

#include "engine/runtime/Runtime.h"
#include "sdk/analytics/Analytics.h"

namespace Tandem {

namespace {

engine::Severity EngineSeverity(LogLevel level) {
  switch (level) {
    case LogLevel::DEBUG: return engine::Severity::Debug;
    case LogLevel::WARNING: return engine::Severity::Warning;
    case LogLevel::ERROR: return engine::Severity::Error;
    case LogLevel::FATAL: return engine::Severity::Fatal;
  }
  // Reached only by a value cast from outside the enumeration, which then counts as an error.
  return engine::Severity::Error;
}

}  // namespace

void SdkLog(LogLevel severity, std::string_view text) {
  if (severity < Analytics::settings.LogLevel || !engine::Runtime::HasCurrent()) return;
  engine::Runtime::Current().log.Write(EngineSeverity(severity), text);
}

}  // namespace Tandem
