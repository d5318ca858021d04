#pragma once
// ABTestElement: one row of ABTestElements in the SDK settings, the declaration of one A/B test.
// Read: a row is an object {"Percent": 0 to 1, "Name": text, "GroupCount": 1 to 100}; every field
// is required and no other is accepted (FieldError names the row's path and the fault). A name may
// not be empty, since it is the tail of the test's preference keys and of its event key "ab_" + Name.
#include <string>

namespace engine {
class FieldReader;
}

namespace Tandem {

struct ABTestElement {
  float Percent = 0;      // share of players in the test, 0 to 1 (1 = everybody)
  std::string Name;       // test name
  int GroupCount = 0;     // groups 1 to GroupCount

  // Reads the fields of one row; the caller finishes the reader (FieldReader::Objects does).
  static ABTestElement Read(engine::FieldReader& row);

  bool operator==(const ABTestElement&) const = default;
};

}  // namespace Tandem
