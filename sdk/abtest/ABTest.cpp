/*
 * Decides which group of an A/B test a player belongs to, from a stored random draw and an
 * optional forced group. Each value is fetched from the preferences when first needed and then
 * served from the object, so changing the stored keys elsewhere does not move a player whose
 * values are already cached.
 */
#include "sdk/abtest/ABTest.h"

#include <cmath>
#include <utility>

#include "engine/runtime/Facades.h"

namespace Tandem {

ABTest::ABTest(float percent, std::string name, int groupCount)
    : Percent(percent), Name(std::move(name)), GroupCount(groupCount) {}

ABTest::ABTest(const ABTestElement& abTestElement)
    : ABTest(abTestElement.Percent, abTestElement.Name, abTestElement.GroupCount) {}

float ABTest::RandomNumber() {
  if (randomNumberCache < 0) randomNumberCache = engine::PlayerPrefs::GetFloat(RandomNumberKey(Name), -1);
  if (randomNumberCache < 0) {
    randomNumberCache = engine::Runtime::Current().random.Range(0.0f, 1.0f);
    engine::PlayerPrefs::SetFloat(RandomNumberKey(Name), randomNumberCache);
  }
  return randomNumberCache;
}

int ABTest::CustomGroupID() {
  if (customGroupID <= -2) customGroupID = engine::PlayerPrefs::GetInt(CustomGroupKey(Name), -1);
  return customGroupID;
}

void ABTest::SetCustomGroupID(int value) {
  if (value > GroupCount) return;
  customGroupID = value;
  engine::PlayerPrefs::SetInt(CustomGroupKey(Name), value);
  engine::PlayerPrefs::Save();
}

int ABTest::GroupID() {
  if (int forced = CustomGroupID(); forced >= 0) return forced;
  const float number = RandomNumber();
  // No draw is below a Percent of 0, so this return also keeps the division below from running
  // with 0.
  if (!(number < Percent)) return 0;
  // Each step in float, as the groups' borders are defined in single precision.
  const float share = number / Percent;
  const float scaled = share * static_cast<float>(GroupCount);
  // Rounding up numbers the groups from 1: Percent 0.2, 3 groups and a draw of 0.1 give 0.5, then
  // 1.5, then group 2.
  return static_cast<int>(std::ceil(scaled));
}

ABTest* ABTest::Find(const std::vector<std::shared_ptr<ABTest>>& tests, const std::string& name) {
  for (const auto& test : tests)
    if (test && test->Name == name) return test.get();
  return nullptr;
}

bool ABTest::IsInTest() { return RandomNumber() < Percent; }

}  // namespace Tandem
