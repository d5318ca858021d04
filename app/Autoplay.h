#pragma once
// The bot for demos and soak runs: plays the real game by tapping its screen through the input path,
// as a player does, watching the game's channels only to know what the screen shows. It sometimes
// answers wrong and then continues (with money, when it can pay) or restarts, leaves each passed
// level as a player does (no thanks to the multiplied reward, on to the next or, after the last, to
// the menu), waits on the menu for a refill when energy runs out, retries a failed download with a
// growing wait, and prints a line per stage and level, then a summary. Unless the options give a
// real clock, the bot's real clock starts at the system's time and moves with the game's frames, so
// a refill takes five minutes of game time, not of the wall clock.
//
// With `economy` the bot is also a spending player (the spending player in Autoplay.cpp and
// `tobin autoplay --help`): after each passed level it goes to the menu and shops, takes a skin won
// by a level with its advert, and after each milestone level prints one EconomySnapshot line read
// from the game's own managers and channels. The per-stage lines are left out then.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/OptionParser.h"

namespace app {

struct AutoplayOptions {
  AppOptions app;
  int levels = 12;  // levels to pass; the last one is left to the menu so its progress is stored
  double wrongAnswerRate = 0.2;
  double step = 1.0 / 30;
  // A level not left within this much game time stops the bot, so a soak run never hangs.
  double maxSecondsPerLevel = 600;
  // Downloads of one pack before the bot gives up: the first and the retries, tapped 1, 2, 4… s
  // of game time after each failure.
  int maxTriesPerPack = 5;
  // With an event collector configured, frames go on after the levels until the SDK's queue is
  // empty or this much time of frames has passed, so the run's events are delivered before it ends.
  double maxDrainSeconds = 30;

  // The economy curve (`--economy`): players, each a fresh data folder and seed (seed, seed + 1, …),
  // played by child processes, at most `jobs` at a time (0: one per processor core).
  bool economy = false;
  int players = 20;
  int jobs = 0;
  bool levelsGiven = false, playersGiven = false, jobsGiven = false;
};

// The levels after which the economy curve looks: 10, 25 and 50 as far as `levels` goes, and
// `levels` itself.
std::vector<int> EconomyMilestones(int levels);

// The command line of `tobin autoplay`: `[--levels N] [--seed N] [--wrong RATE] [--data-dir DIR]
// [--assets DIR] [--pack-server URL] [--collector URL] [--economy [--players N] [--jobs N]]`, filling
// `out`. Refusing --players or --jobs without --economy is the caller's (CheckAutoplayOptions).
OptionParser AutoplayCommandLine(AutoplayOptions& out);
// After a successful parse: nothing when the options go together, else the error line's text.
// Fills in the economy curve's default of 50 levels.
std::optional<std::string> CheckAutoplayOptions(AutoplayOptions& o);

// 0 when the levels were passed; 1 when the app failed to start, the bot got stuck on a level or
// a pack could not be loaded (one line on `err` says which). With `economy` it plays one player on
// o.app.dataDir and prints the player's snapshot lines on `out`.
int RunAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
