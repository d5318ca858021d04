#pragma once
// One fault found in content or in a pack table, printed as "<file>: <asset>: <field>: <what>" so a
// writer can jump to the file and the field. `asset` is "-" when the fault is not about one asset.
#include <ostream>
#include <string>
#include <vector>

namespace tools {

struct PackFault {
  std::string file;
  std::string asset;
  std::string field;
  std::string what;

  std::string Line() const { return file + ": " + asset + ": " + field + ": " + what; }
};

inline void PrintFaults(const std::vector<PackFault>& faults, std::ostream& out) {
  for (auto& f : faults) out << f.Line() << '\n';
}

}  // namespace tools
