#pragma once
// ABTest: one A/B test of the SDK and the player's place in it.
//
// The player draws one random number per test, once, uniformly in [0, 1] from the runtime's random
// generator, and keeps it under the float key "abr_" + Name; a tester may force a group, kept under
// the int key "abcustom_" + Name (-1: none). Both are read lazily, on the first question about the
// group, so constructing a test touches nothing.
//
// GroupID: the forced group when it is 0 or more; otherwise, when the number is below Percent,
// ceil(number / Percent * GroupCount) in single precision (the division first); otherwise 0, which
// means "not in the test". So with Percent 0.5 and 2 groups, numbers up to 0.25 give group 1,
// numbers above 0.25 and below 0.5 group 2, and 0.5 or more group 0; a number of exactly 0 is in
// the test (IsInTest) yet in group 0.
//
// SetCustomGroupID(v): a v above GroupCount is ignored (nothing changes, nothing is stored); any
// other v (0 forces the player out of the test, -1 removes the forced group) is kept, written and
// flushed to disk at once, so a tester's choice survives a kill.
//
// Needs a live engine runtime (preferences, random numbers) for everything but construction and
// the three plain fields. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "sdk/abtest/ABTestElement.h"

namespace Tandem {

class ABTest {
 public:
  ABTest(float percent, std::string name, int groupCount);
  explicit ABTest(const ABTestElement& abTestElement);

  // Plain values, as the settings row gave them.
  float Percent;
  std::string Name;
  int GroupCount;

  // The forced group; -1 when none.
  int CustomGroupID();
  void SetCustomGroupID(int value);
  // The group the player is in: 0 outside the test, 1 to GroupCount inside.
  int GroupID();
  bool IsInTest();

  // The first test with exactly this name, or null.
  static ABTest* Find(const std::vector<std::shared_ptr<ABTest>>& tests, const std::string& name);

  // The preference keys of a test with this name.
  static std::string RandomNumberKey(const std::string& name) { return "abr_" + name; }
  static std::string CustomGroupKey(const std::string& name) { return "abcustom_" + name; }

 private:
  float RandomNumber();

  float randomNumberCache = -1;  // negative: not read yet
  int customGroupID = -2;        // -2 or less: not read yet
};

}  // namespace Tandem
