/*
 * Maps each event kind to its name; ToEnumName relies on this when a kind becomes a parameter
 * value. The names are string literals, so the returned pointer stays valid for the whole run.
 */
#include "sdk/analytics/StandardEventType.h"

namespace Tandem {

const char* ToString(StandardEventType type) {
  // There is no default label, so a compiler that checks switches can report a kind missing here.
  switch (type) {
    case StandardEventType::Install: return "Install";
    case StandardEventType::SessionStart: return "SessionStart";
    case StandardEventType::HardwareInfo: return "HardwareInfo";
    case StandardEventType::Screen: return "Screen";
    case StandardEventType::Button: return "Button";
    case StandardEventType::AdCompleted: return "AdCompleted";
    case StandardEventType::LevelStarted: return "LevelStarted";
    case StandardEventType::LevelSucceeded: return "LevelSucceeded";
    case StandardEventType::Retention: return "Retention";
    case StandardEventType::LevelFailed: return "LevelFailed";
    case StandardEventType::Attribution: return "Attribution";
    case StandardEventType::AdStarted: return "AdStarted";
    case StandardEventType::AdStarting: return "AdStarting";
  }
  // A value cast from a number outside the enumeration: no name rather than a crash.
  return "";
}

}  // namespace Tandem
