#pragma once
// The economy curve's numbers: what one player holds after a number of passed levels (a snapshot),
// the line a player run prints for it (so a parent run can read its children's results), and the
// table of many players: for each measure and milestone the 10th percentile, the median and the
// 90th percentile, by nearest rank (the value at position ceil(p/100 * n) of the n values sorted
// ascending, so every cell is a value some player really had).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct EconomySnapshot {
  int levels = 0;                  // levels passed when it was taken
  std::int64_t money = 0;          // the balance
  std::int64_t energySpent = 0;    // units taken by fails and not given back by a continue
  std::int64_t continues = 0;      // continues bought with money
  std::int64_t skins = 0;          // skins opened beyond the one a player starts with
  std::int64_t homeUpgrades = 0;   // home looks raised, over every map

  friend bool operator==(const EconomySnapshot&, const EconomySnapshot&) = default;
};

// The value of nearest rank `percent` (1 to 100) among `values`; nothing when there are none.
std::optional<std::int64_t> NearestRank(std::vector<std::int64_t> values, int percent);

// "after 10 levels: money 350, energy spent 3, continues bought 1, skins won 1, home upgrades 4"
std::string FormatSnapshot(const EconomySnapshot& s);
// The line FormatSnapshot wrote, read whole; nothing for any other text.
std::optional<EconomySnapshot> ParseSnapshot(std::string_view line);

// The table over players (each a list of snapshots). A column per milestone in `milestones`, in that
// order; a cell holds "p10 / median / p90" over the players that have a snapshot at that milestone.
// `header` is the first line, to which the percentile definition is added.
std::string EconomyTable(const std::vector<std::vector<EconomySnapshot>>& players, const std::vector<int>& milestones,
                         const std::string& header);

}  // namespace app
