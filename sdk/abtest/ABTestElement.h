#pragma once
// One A/B test declared in the SDK settings (a row of TandemSettings::ABTestElements): the share
// of players in the test, its name (part of the preference keys and of the "ab_" event key) and
// how many groups it has, numbered 1 to GroupCount.
#include <string>

namespace Tandem {

struct ABTestElement {
  float Percent = 0;  // 0 to 1; 1 = everybody
  std::string Name;
  int GroupCount = 0;
  bool operator==(const ABTestElement&) const = default;
};

}  // namespace Tandem
