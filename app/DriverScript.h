#pragma once
// DriverScript: the driver's script language, one command a line, read for every front end that
// runs scripts: the headless driver (HeadlessDriver) and the window (window/PlayScript). One reader
// checks each command's words, numbers and bounds and gives each fault its one message, so a script
// means the same, and is refused the same, wherever it runs; the front end then carries out the
// commands it runs (any other is an unknown command there) and words what it met doing so with
// Failed().
//
// Lines: blank, `# comment`, or a command word and its argument text (trailing spaces and CRs
// dropped). Bounds keep every command finite: `wait` from 0 to kMaxWaitSeconds, and no more than
// kMaxFrames frames at the front end's step; `frames` from 0 to kMaxFrames; `clock` keeps the real
// clock between 1970-01-01 and 2200-01-01 UTC (ClockFault, checked when it runs, against the clock
// as it is then).
#include <chrono>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AdShowPolicy.h"

namespace app::script {

inline constexpr double kMaxWaitSeconds = 1e6;
inline constexpr long kMaxFrames = 10'000'000;
// 2200-01-01 UTC: where every date conversion of the real clock still works.
inline constexpr double kClockEndSeconds = 7258118400.0;

enum class Verb { Tap, Wait, Frames, Clock, Restart, Ad, Net, Dump, Raise, Echo, Names, Channels, DrawList, Screenshot };

struct Command {
  Verb verb = Verb::Echo;
  // tap, dump: the object's name or path (dump: empty for every object); echo: the text; raise: the
  // channel; screenshot: the file; ad: the policy as written.
  std::string text;
  double seconds = 0;  // wait, clock
  long frames = 0;     // frames
  bool on = false;     // net
  platform::AdShowPolicy policy;        // ad
  std::optional<std::string> mustShow;  // screenshot: the object that must be on screen
  nlohmann::json args;                  // raise: numbers, true/false and texts
};

struct Line {
  std::optional<Command> command;  // nothing for a blank line, a comment or a refused command
  std::string error;               // a refused command's message, as the error line prints it
};

// `verbs` are the commands the caller runs; `step` its fixed frame step (seconds), which bounds a wait.
Line Read(std::string_view line, double step, std::initializer_list<Verb> verbs);

// "" when the real clock, now at `now`, may move by `seconds`, else why not.
std::string ClockFault(std::chrono::system_clock::time_point now, double seconds);

// A name or word as an error line shows it: whole when short, else its start and its length, so a
// 100 KB argument is not echoed back whole.
std::string Clipped(const std::string& text);

// The error line for a command that was read but failed as it ran ("tap btnHome: …", "clock: …").
std::string Failed(const Command& command, const std::string& why);

}  // namespace app::script
