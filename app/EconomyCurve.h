#pragma once
// `tobin autoplay --economy`: the economy curve. Plays `players` fresh players, each a spending bot
// (RunAutoplay with `economy`) on a new data folder with its own seed, and prints the table of
// their snapshots (EconomyTable) on `out`, with a line per finished player on `err`.
//
// One player is played in this process, on `--data-dir` itself when given. More players are
// `tobin autoplay --economy --players 1` child processes of this same program (/proc/self/exe), at
// most `jobs` at a time, each with its data folder `player-<seed>` inside `--data-dir` and its
// standard output and errors beside it (`player-<seed>.out`, `.err`); without `--data-dir` all of it
// lives in a temporary folder removed at the end. Without `--pack-server` a `tobin packserver` child
// on a free loopback port serves the built packs for the run.
//
// 0 when every player passed its levels; 1 when a player or the pack server failed, or `--data-dir`
// is not a new or empty folder (one line on `err` says which; the other players are still waited for).
#include <iosfwd>

#include "app/Autoplay.h"

namespace app {

int RunEconomyCurve(const AutoplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
