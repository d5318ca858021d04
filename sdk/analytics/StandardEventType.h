#pragma once
// The SDK's own event kinds. The declared order is part of the contract: endpoints and recorded
// sessions refer to these by position as well as by name, so new kinds go at the end only.
namespace Tandem {

enum class StandardEventType {
  Install,
  SessionStart,
  HardwareInfo,
  Screen,
  Button,
  AdCompleted,
  LevelStarted,
  LevelSucceeded,
  Retention,
  LevelFailed,
  Attribution,
  AdStarted,
  AdStarting,
};

// The enumerator's name ("LevelStarted"); "" for a value outside the enumeration.
const char* ToString(StandardEventType type);
// Lets the event parameters carry the kind by name (found by argument-dependent lookup).
inline const char* ToEnumName(StandardEventType type) { return ToString(type); }

}  // namespace Tandem
