#pragma once
// Severity of the SDK's own diagnostics, in increasing order. A message of severity S is written
// only when the configured level is at most S (see SdkLog), so comparisons rely on this order.
namespace Tandem {

enum class LogLevel { DEBUG, WARNING, ERROR, FATAL };

// The enumerator's name ("WARNING"); "" for a value outside the enumeration.
inline const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::DEBUG: return "DEBUG";
    case LogLevel::WARNING: return "WARNING";
    case LogLevel::ERROR: return "ERROR";
    case LogLevel::FATAL: return "FATAL";
  }
  return "";
}
inline const char* ToEnumName(LogLevel level) { return ToString(level); }

}  // namespace Tandem
