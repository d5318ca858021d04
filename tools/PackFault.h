#pragma once
// One fault found in content or in a pack table, printed as "<file>: <asset>: <field>: <what>" so a
// writer can jump to the file and the field. `asset` is "-" when the fault is not about one asset,
// `field` "-" when it is not about one field.
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "engine/base/FieldReader.h"

namespace tools {

struct PackFault {
  std::string file;
  std::string asset;
  std::string field;
  std::string what;

  std::string Line() const { return file + ": " + asset + ": " + field + ": " + what; }

  // A reader's fault in the asset named `asset` (its origin is the file).
  static PackFault Of(const engine::FieldError& e, const std::string& asset) {
    return {e.origin, asset, e.field.empty() ? "-" : e.field, e.fault};
  }
  static PackFault Of(const engine::BundleError& e) { return {e.file, e.asset, e.field, e.fault}; }
  // A fault in the pack table: the table's top-level key stands where an asset would
  // ("LevelPackInfos"), the rest of the path is the field ("[1].id").
  static PackFault OfTable(const engine::FieldError& e) {
    std::size_t step = e.field.find_first_of(".[");
    std::string key = e.field.substr(0, step);
    std::string rest = step == std::string::npos ? "" : e.field.substr(e.field[step] == '.' ? step + 1 : step);
    return {e.origin, key.empty() ? "-" : key, rest.empty() ? "-" : rest, e.fault};
  }
};

inline void PrintFaults(const std::vector<PackFault>& faults, std::ostream& out) {
  for (auto& f : faults) out << f.Line() << '\n';
}

}  // namespace tools
