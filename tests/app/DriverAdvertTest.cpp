// The headless driver's advert command and the lines of the adverts it drives.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriveHeadless.h"
#include "platform/AdShowPolicy.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using testing_support::Drive;
using testing_support::DriverLines;

// Compared with == against parsed lines, so an advert line with an additional field does not
// match, while the order of the keys makes no difference.
json PolicyLine(const std::string& policy) { return json{{"k", "ad"}, {"e", "policy"}, {"policy", policy}}; }

TEST(DriverAdvert, ThePolicyHoldsFromTheCommandOnAndAcrossARestart) {
  testing_support::TempDir data;
  // The two spaces before `click` are deliberate: the reported policy is expected with a single
  // one.
  DriverLines r = Drive(data.path(), "echo before\nad late-reward 0.5  click\necho set\nrestart\necho restarted\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.Kind("error").empty());
  const std::size_t before = r.Find(json{{"k", "echo"}, {"s", "before"}});
  const std::size_t set = r.Find(json{{"k", "echo"}, {"s", "set"}});
  const std::size_t restarted = r.Find(json{{"k", "echo"}, {"s", "restarted"}});
  // Find gives the number of lines for an echo that is absent. Checking the last echo is enough,
  // because the chain of < below puts the others before it.
  ASSERT_LT(restarted, r.lines.size());
  std::vector<std::size_t> policies;
  for (std::size_t i = 0; i < r.lines.size(); ++i)
    if (r.lines[i] == PolicyLine("late-reward 0.5 click")) policies.push_back(i);
  // Asserted, since both positions are indexed next.
  ASSERT_EQ(policies.size(), 2u) << "set by the command, then again on the restarted phone";
  EXPECT_TRUE(before < policies[0] && policies[0] < set);
  EXPECT_TRUE(set < policies[1] && policies[1] < restarted);
  EXPECT_EQ(r.Kind("ad").front()["e"], "sdk-key") << "nothing of the stand-in's policy before the command";
}

TEST(DriverAdvert, AnythingButAPolicyIsAScriptErrorAndChangesNothing) {
  testing_support::TempDir data;
  // Includes a missing delay, delays out of range or not numeric, a repeated word, `click` without
  // a policy, and the wrong case.
  const std::vector<std::string> wrong = {"",           "sometimes",       "watch watch", "click",
                                          "late-reward", "late-reward -1", "late-reward 3601", "late-reward soon",
                                          "watch click click", "WATCH"};
  // One valid command comes first, so the count of policy lines below is 1 and would grow if a
  // wrong one took effect.
  std::string script = "ad fail\n";
  for (const auto& w : wrong) script += "ad " + w + "\n";
  script += "echo done\n";
  DriverLines r = Drive(data.path(), script);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto errors = r.Kind("error");
  // Errors are matched to commands by position, so the counts must agree before indexing.
  ASSERT_EQ(errors.size(), wrong.size());
  for (std::size_t i = 0; i < wrong.size(); ++i)
    EXPECT_EQ(errors[i]["s"], std::string("ad: expected ") + platform::AdShowPolicy::kAccepted + ", got '" + wrong[i] + "'");
  // Other events share the "ad" kind, so the event name is tested too.
  std::size_t policyLines = 0;
  for (const auto& l : r.Kind("ad")) policyLines += l["e"] == "policy" ? 1 : 0;
  EXPECT_EQ(policyLines, 1u) << "only the good command set a policy";
  // The script runs on to its end after ten errors.
  EXPECT_EQ(r.Kind("echo").back()["s"], "done");
}

}  // namespace
