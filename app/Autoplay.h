#pragma once
// The bot for demos and soak runs: plays the real game through the channels a player's taps reach,
// sometimes answering wrong and then continuing or restarting, and prints a line per stage and
// level, then a summary.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"

namespace app {

struct AutoplayOptions {
  AppOptions app;
  int levels = 12;            // levels to pass
  double wrongAnswerRate = 0.2;
  double step = 1.0 / 30;
  double maxGameSeconds = 3600;  // gives up after this much play, so a soak run never hangs
};

std::optional<std::string> ParseAutoplayOptions(const std::vector<std::string>& args, AutoplayOptions& out);

// 0 when the levels were passed, 1 when the app failed to start or the bot got stuck.
int RunAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
