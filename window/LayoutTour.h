#pragma once
// `tobin lint-layout`: plays fresh installs through every main screen of the game on each device
// profile and checks each screen as a player sees it (FrameLint). A tour is a few short plays, each
// on a new data folder, taps by name as a finger's; a play may start from a stored value a player
// would have reached by playing longer (a level, a balance), so the whole tour stays a few seconds
// of real time per profile. With `--shots DIR` each screen's frame is written as
// DIR/<profile>-<screen>.png, with one contact sheet per profile (DIR/<profile>-sheet.png).
//
// Output: one line per finding, `lint-layout: <profile>: <screen>: <check>: <path>: <what>`, on
// standard output, and a closing summary on standard error. Exit status 0 when there is none, 1 with
// findings or a screen the tour could not reach (named), 2 for a wrong command line.
#include <iosfwd>
#include <string>
#include <vector>

namespace app::window {

int RunLintLayout(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The screens a tour visits, in order (for help and tests).
std::vector<std::string> LintScreens();

}  // namespace app::window
