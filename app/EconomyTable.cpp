/*
 * Writes a snapshot as a line of text, reads such a line back, and lays many players' snapshots
 * out as an aligned percentile table. The list kMeasures drives all three, so names and order
 * agree between writer, parser and table rows. The parser eats the line from the front piece by
 * piece, and the table takes each cell from NearestRank.
 */
#include "app/EconomyTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

namespace app {

namespace {

// Pairs a printed name with a pointer to member, so one loop can read or fill the matching field
// of any snapshot.
struct Measure {
  const char* name;
  std::int64_t EconomySnapshot::*field;
};
constexpr std::array<Measure, 5> kMeasures{{
    {"money", &EconomySnapshot::money},
    {"energy spent", &EconomySnapshot::energySpent},
    {"continues bought", &EconomySnapshot::continues},
    {"skins won", &EconomySnapshot::skins},
    {"home upgrades", &EconomySnapshot::homeUpgrades},
}};

// Reads a whole number at the front of `text` and drops it; digits with an optional '-' only.
std::optional<std::int64_t> TakeNumber(std::string_view& text) {
  // from_chars stops at the first character that is not a digit, so "12, x" gives 12 and leaves ",
  // x"; a number too large for 64 bits is refused.
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data() || *text.data() == '+') return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// On a mismatch `text` is left as it was.
bool TakeText(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// Players without a snapshot at this milestone are left out. The values 400, 100 and 200 give
// ranks 1, 2 and 3, so "100 / 200 / 400".
std::string Cell(const std::vector<std::vector<EconomySnapshot>>& players, int milestone, std::int64_t EconomySnapshot::*field) {
  std::vector<std::int64_t> values;
  for (const auto& player : players)
    for (const auto& s : player)
      if (s.levels == milestone) values.push_back(s.*field);
  if (values.empty()) return "-";
  return std::to_string(*NearestRank(values, 10)) + " / " + std::to_string(*NearestRank(values, 50)) + " / " +
         std::to_string(*NearestRank(values, 90));
}

}  // namespace

std::optional<std::int64_t> NearestRank(std::vector<std::int64_t> values, int percent) {
  if (values.empty() || percent < 1 || percent > 100) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // For 20 values, 10 percent gives 299 / 100 = 2 and 90 percent gives 1899 / 100 = 18.
  const std::size_t rank = (static_cast<std::size_t>(percent) * n + 99) / 100;  // ceil(p * n / 100), at least 1
  return values[rank - 1];
}

std::string FormatSnapshot(const EconomySnapshot& s) {
  std::string line = "after " + std::to_string(s.levels) + " levels:";
  const char* separator = " ";
  for (const Measure& m : kMeasures) {
    line += separator + std::string(m.name) + " " + std::to_string(s.*m.field);
    separator = ", ";
  }
  return line;
}

std::optional<EconomySnapshot> ParseSnapshot(std::string_view line) {
  EconomySnapshot s;
  if (!TakeText(line, "after ")) return std::nullopt;
  auto levels = TakeNumber(line);
  // The upper bound keeps the cast to int below in range.
  if (!levels || *levels < 0 || *levels > 1'000'000 || !TakeText(line, " levels:")) return std::nullopt;
  s.levels = static_cast<int>(*levels);
  const char* separator = " ";
  for (const Measure& m : kMeasures) {
    if (!TakeText(line, separator) || !TakeText(line, m.name) || !TakeText(line, " ")) return std::nullopt;
    auto value = TakeNumber(line);
    if (!value) return std::nullopt;
    s.*m.field = *value;
    separator = ", ";
  }
  // Leftover text refuses the whole line, so a line that merely starts like a snapshot is not
  // taken for one.
  if (!line.empty()) return std::nullopt;
  return s;
}

std::string EconomyTable(const std::vector<std::vector<EconomySnapshot>>& players, const std::vector<int>& milestones,
                         const std::string& header) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> top{""};
  for (int m : milestones) top.push_back("after " + std::to_string(m) + " level" + (m == 1 ? "" : "s"));
  rows.push_back(top);
  for (const Measure& m : kMeasures) {
    std::vector<std::string> row{m.name};
    for (int milestone : milestones) row.push_back(Cell(players, milestone, m.field));
    rows.push_back(row);
  }
  // Every row has as many cells as `top`, the name and one per milestone, so one width per column
  // of `top` is enough.
  std::vector<std::size_t> widths(top.size(), 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  std::ostringstream out;
  out << header << "; each cell: 10th percentile / median / 90th percentile, by nearest rank\n";
  for (const auto& row : rows) {
    // Names are padded on the right and values on the left, so the numbers line up at their right
    // edge.
    std::string line = row[0] + std::string(widths[0] - row[0].size(), ' ');
    for (std::size_t c = 1; c < row.size(); ++c) line += "   " + std::string(widths[c] - row[c].size(), ' ') + row[c];
    out << line << "\n";
  }
  return out.str();
}

}  // namespace app
