/*
 * Checks how an A/B test turns one stored random number into a group and how a forced group
 * overrides it. The number lies in the preferences under "abr_" plus the test's name, the forced
 * group under "abcustom_" plus the name, so a case can store a known number and then read GroupID.
 * Restart opens a new runtime on the same data folder to show what lasts: both keys do, the list
 * built by Analytics::CreateABTests does not. The later cases go through Analytics, which finds
 * tests by name.
 */
#include "sdk/abtest/ABTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "platform/Phone.h"
#include "sdk/analytics/Analytics.h"
#include "support/RuntimeFixture.h"

namespace Tandem {
namespace {

class ABTestTest : public testing_support::RuntimeFixture {
 protected:
  engine::PrefsStore& prefs() { return runtime->prefs; }
  // The app started again on the same data folder, with another seed: a new draw would differ.
  void Restart(std::uint64_t seed) {
    // Ended first, because a plain assignment would build the new runtime while the old one still
    // had the data folder open.
    runtime.reset();
    engine::RuntimeOptions o;
    o.dataDir = dataDir.path();
    o.logToStderr = false;
    o.realClock = realClock;
    o.seed = seed;
    runtime = std::make_unique<engine::Runtime>(std::move(o));
  }
};

// Numbers stored as if drawn on an earlier start, and the group each gives.
struct GroupCase {
  float percent;
  int groupCount;
  float number;
  int group;
  // Kept apart from the group, since the two can disagree: a number of 0 is in the test and still
  // gives group 0.
  bool inTest;
};

// The group is the ceiling of number * count / Percent. With Percent 0.5 and 2 groups, 0.25 gives
// exactly 1 and stays in group 1, while 0.2500001 lands just above 1 and goes to group 2. A
// rounding error at such a border moves a player by one group, so the arithmetic must stay in
// float.
TEST_F(ABTestTest, GroupsSpreadTheTestShareEvenlyByTheCeilingInSinglePrecision) {
  const GroupCase cases[] = {
      {1.0f, 3, 0.5f, 2, true},            // ceil(1.5)
      {0.5f, 2, 0.25f, 1, true},           // the border belongs to the lower group
      {0.5f, 2, 0.2500001f, 2, true},
      {0.5f, 2, 0.4999999f, 2, true},
      {0.5f, 2, 0.5f, 0, false},           // the share ends below Percent
      {0.5f, 2, 0.9f, 0, false},
      {0.5f, 2, 0.0f, 0, true},            // in the test, yet the ceiling of 0
      {0.0f, 3, 0.0f, 0, false},           // nobody is in a test of share 0
      {1.0f, 3, 1.0f, 0, false},           // a draw of exactly 1 is not below 1
      {0.3f, 3, 0.3f / 3, 1, true},        // in double precision this would be group 2
      {0.3f, 7, 0.3f * 3 / 7, 3, true},    // and this group 4
  };
  for (const GroupCase& c : cases) {
    // Each row overwrites the same key and makes a new test, so nothing carries over from the row
    // before.
    prefs().SetFloat("abr_t", c.number);
    ABTest test(c.percent, "t", c.groupCount);
    EXPECT_EQ(test.GroupID(), c.group) << "Percent " << c.percent << " groups " << c.groupCount << " number " << c.number;
    EXPECT_EQ(test.IsInTest(), c.inTest) << "number " << c.number;
  }
}

TEST_F(ABTestTest, TheNumberIsDrawnOnceOnFirstUseAndKeptAcrossStarts) {
  {
    ABTest test(1.0f, "colors", 3);
    EXPECT_FALSE(prefs().HasKey("abr_colors")) << "constructing a test touches nothing";
    const int group = test.GroupID();
    ASSERT_TRUE(prefs().HasKey("abr_colors"));
    const float drawn = prefs().GetFloat("abr_colors", -1);
    EXPECT_GE(drawn, 0.0f);
    EXPECT_LE(drawn, 1.0f);
    // The range check above admits a draw of exactly 1, which is outside the test even at Percent
    // 1, so the expected group is 0 then.
    EXPECT_EQ(group, drawn < 1.0f ? static_cast<int>(std::ceil(drawn * 3.0f)) : 0);
    EXPECT_EQ(prefs().GetInt("abcustom_colors", 99), 99) << "reading the forced group writes nothing";
  }
  const float first = prefs().GetFloat("abr_colors", -1);
  const int firstGroup = ABTest(1.0f, "colors", 3).GroupID();
  // The comparisons with the first start are exact: the float must come back from the stored
  // preferences unchanged.
  for (std::uint64_t seed : {7u, 12345u}) {
    Restart(seed);
    ABTest test(1.0f, "colors", 3);
    EXPECT_EQ(test.GroupID(), firstGroup) << "seed " << seed;
    EXPECT_EQ(prefs().GetFloat("abr_colors", -1), first) << "never drawn again";
  }
}

TEST_F(ABTestTest, AForcedGroupWinsIsStoredAndFlushedAndAGroupAboveTheCountIsIgnored) {
  prefs().SetFloat("abr_shop", 0.1f);  // group 1 of 2 at Percent 0.5
  ABTest test(0.5f, "shop", 2);
  EXPECT_EQ(test.CustomGroupID(), -1);
  test.SetCustomGroupID(3);
  EXPECT_EQ(test.GroupID(), 1);
  EXPECT_FALSE(prefs().HasKey("abcustom_shop")) << "a write above GroupCount stores nothing";
  test.SetCustomGroupID(2);
  EXPECT_EQ(test.GroupID(), 2);
  EXPECT_EQ(prefs().GetInt("abcustom_shop", -9), 2);
  test.SetCustomGroupID(0);
  EXPECT_EQ(test.GroupID(), 0) << "forced out of the test";
  // IsInTest looks at the drawn number alone, here 0.1 below 0.5, and takes no notice of the
  // forced group.
  EXPECT_TRUE(test.IsInTest()) << "the drawn number still lies in the share";

  Restart(99);
  ABTest again(0.5f, "shop", 2);
  EXPECT_EQ(again.CustomGroupID(), 0);
  EXPECT_EQ(again.GroupID(), 0) << "the forced group survives a start";
  // -1 stands for no forced group. It is stored like any other value, so the key stays.
  again.SetCustomGroupID(-1);
  EXPECT_EQ(again.GroupID(), 1) << "after the reset the stored number speaks again, not a new draw";
  EXPECT_EQ(prefs().GetFloat("abr_shop", -1), 0.1f);
  EXPECT_EQ(prefs().GetInt("abcustom_shop", -9), -1);
}

TEST_F(ABTestTest, TheFacadeAnswersByNameInSettingsOrder) {
  prefs().SetFloat("abr_b", 0.6f);
  prefs().SetFloat("abr_a", 0.6f);
  // Both tests named b share the number under abr_b. The second would give ceil(0.6 * 2) = 2, so
  // an answer of 3 can only come from the first. For a, 0.6 is not below 0.5, hence 0.
  Analytics::CreateABTests({{1.0f, "b", 5}, {0.5f, "a", 2}, {1.0f, "b", 2}});
  ASSERT_EQ(Analytics::GetABTests().size(), 3u);
  EXPECT_EQ(Analytics::GetABTests()[1]->Name, "a");
  EXPECT_EQ(Analytics::GetGroupForABTest("b"), 3) << "the first test of the name: ceil(0.6 * 5)";
  EXPECT_EQ(Analytics::GetGroupForABTest("a"), 0);
  // Three tests give two parameters, since both b tests would use the key ab_b.
  EventParams expected{{"ab_b", 3}, {"ab_a", 0}};
  EXPECT_EQ(Analytics::GetABTestParameters(), expected) << "a repeated name answers as GetGroupForABTest does";

  engine::LogCapture log(runtime->log);
  // An unknown name answers -1, distinct from the 0 of a player who is outside the test, and logs
  // one error.
  EXPECT_EQ(Analytics::GetGroupForABTest("B"), -1) << "names compare exactly";
  EXPECT_TRUE(log.Contains("AB Test not found: B"));
  EXPECT_EQ(log.Count(engine::Severity::Error), 1u);
}

TEST_F(ABTestTest, NoRowsMeanNoTestsAndNoParameters) {
  Analytics::CreateABTests({});
  EXPECT_TRUE(Analytics::GetABTests().empty());
  EXPECT_TRUE(Analytics::GetABTestParameters().empty());
}

TEST_F(ABTestTest, TestsArePerProcessAndStartAfreshWithTheRuntime) {
  Analytics::CreateABTests({{1.0f, "x", 2}});
  // The list is reached through static calls, yet it ends with the runtime it was made under.
  Restart(1);
  EXPECT_TRUE(Analytics::GetABTests().empty());
}

TEST_F(ABTestTest, ATestTakesItsSettingsRow) {
  const ABTest test(ABTestElement{0.25f, "shop", 3});
  EXPECT_EQ(test.Percent, 0.25f);
  EXPECT_EQ(test.Name, "shop");
  EXPECT_EQ(test.GroupCount, 3);
}

TEST_F(ABTestTest, RemoteVariablesComeFromTheAdvertNetworkOrTheDefault) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // phone is made.
  std::ofstream(platform::Phone::ConfigFileIn(dataDir.path())) << R"({"ads": {"variables": {"greeting": "hello"}}})";
  EXPECT_EQ(Analytics::GetMediationVariable("greeting", "none"), "none") << "no phone, no mediation SDK";
  platform::Phone phone(*runtime);
  EXPECT_EQ(Analytics::GetMediationVariable("greeting", "none"), "hello");
  EXPECT_EQ(Analytics::GetMediationVariable("missing", "fallback"), "fallback");
}

}  // namespace
}  // namespace Tandem
