/*
 * Checks how texts become an ad show policy and how a JSON file becomes the platform
 * configuration. The policy test is a table of texts with the expected value, or nullopt where the
 * text must be refused. The configuration tests write a text to one temporary file, load it, and
 * compare either the resulting fields or the message of the FieldError. Together they fix the
 * defaults, the way ad units inherit, and what an error has to name.
 */
#include "platform/PlatformConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/FieldReader.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(AdShowPolicyTest, ReadsTheDriversWordsAndRefusesAnythingElse) {
  using Kind = AdShowPolicy::Kind;
  struct Case {
    const char* text;
    std::optional<AdShowPolicy> policy;
  };
  // The kind comes first, in lower case, and "click" may follow it but cannot stand alone.
  // late-reward needs a number that is not negative and has nothing attached, so "1s" is refused.
  // Extra spaces between words are accepted.
  const Case cases[] = {
      {"watch", AdShowPolicy{Kind::Watch, 0, false}},
      {"close-early click", AdShowPolicy{Kind::CloseEarly, 0, true}},
      {"late-reward  0.5", AdShowPolicy{Kind::LateReward, 0.5, false}},
      {"fail", AdShowPolicy{Kind::Fail, 0, false}},
      {"none", AdShowPolicy{Kind::None, 0, false}},
      {"", std::nullopt},
      {"click", std::nullopt},
      {"late-reward", std::nullopt},
      {"late-reward -1", std::nullopt},
      {"late-reward 1s", std::nullopt},
      {"watch now", std::nullopt},
      {"Watch", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AdShowPolicy::Parse(c.text), c.policy);
    if (c.policy) {
      // The round trip compares policies, not texts, because a text such as "late-reward  0.5"
      // with two spaces need not come back letter for letter.
      EXPECT_EQ(AdShowPolicy::Parse(c.policy->ToString()), c.policy) << "its text reads back";
    }
  }
}

class PlatformConfigTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& text) {
    // Opening the stream truncates the file, so each call replaces the text of the one before and
    // a loop of cases can share one path.
    std::ofstream(file_) << text;
    return file_;
  }
  // The error of reading `text`, or "" when it was read.
  std::string Error(const std::string& text) {
    try {
      PlatformConfig::Load(Write(text));
    } catch (const engine::FieldError& e) {
      return e.what();
    }
    return "";
  }
  testing_support::TempDir dir_;
  // Initialised from dir_, so it must stay declared after it: members are built in declaration
  // order.
  fs::path file_ = dir_.path() / "test-platform.json";
};

TEST_F(PlatformConfigTest, AnAbsentFileGivesTheDefaults) {
  PlatformConfig config = PlatformConfig::Load(dir_.path() / "absent.json");
  EXPECT_EQ(config.ads.consentDialogState, ConsentDialogState::DoesNotApply);
  EXPECT_EQ(config.ads.show, AdShowPolicy{});
  EXPECT_EQ(config.ads.Unit("any"), AdUnitBehaviour{});
  EXPECT_TRUE(config.ads.defaultUnit.fill);
  // The record is optional and the next line dereferences it, so a missing one must end the test
  // here.
  ASSERT_TRUE(config.attribution.record);
  EXPECT_EQ(config.attribution.record->network, "Organic");
}

TEST_F(PlatformConfigTest, AFileSetsEveryPartAndUnitsInheritTheDefaultUnit) {
  PlatformConfig config = PlatformConfig::Load(Write(R"({
    "ads": {"consentDialogState": "applies", "initDelay": "never", "show": "late-reward 1.5 click",
            "onScreenSeconds": 30, "closeEarlySeconds": 3, "reward": {"amount": 5, "label": "gems"},
            "displayErrorCode": 7,
            "defaultUnit": {"loadDelay": 2, "network": "Alpha"},
            "units": {"aaaa": {"fill": false, "errorCode": 3}, "bbbb": {"network": null, "loadDelay": "never"}},
            "variables": {"theme": "dark"}},
    "attribution": {"record": {"network": "Paid", "campaign": ""}, "delaySeconds": 0}})"));
  const TestAdNetworkConfig& ads = config.ads;
  EXPECT_EQ(ads.consentDialogState, ConsentDialogState::Applies);
  // "never" is read as no delay value at all, which differs from a delay of 0.
  EXPECT_EQ(ads.initDelay, std::nullopt);
  EXPECT_EQ(ads.show, (AdShowPolicy{AdShowPolicy::Kind::LateReward, 1.5, true}));
  EXPECT_EQ(ads.onScreenSeconds, 30);
  EXPECT_EQ(ads.closeEarlySeconds, 3);
  EXPECT_EQ(ads.reward.amount, 5);
  EXPECT_EQ(ads.reward.label, "gems");
  EXPECT_EQ(ads.displayErrorCode, 7);
  // A unit the file does not list takes the default unit: fill and code 204 are built in, while
  // the delay of 2 and "Alpha" come from the file's defaultUnit.
  EXPECT_EQ(ads.Unit("other"), (AdUnitBehaviour{true, 204, 2.0, "Alpha"}));
  // Fields given for a unit replace the inherited ones and the others stay: fill and errorCode
  // change, the delay of 2 and "Alpha" remain.
  EXPECT_EQ(ads.Unit("aaaa"), (AdUnitBehaviour{false, 3, 2.0, "Alpha"}));
  // null and "never" are values in their own right, not missing fields, so they clear the
  // inherited "Alpha" and the delay of 2.
  EXPECT_EQ(ads.Unit("bbbb"), (AdUnitBehaviour{true, 204, std::nullopt, std::nullopt}));
  EXPECT_EQ(ads.variables.at("theme"), "dark");
  AttributionRecord paid;
  paid.network = "Paid";
  EXPECT_EQ(config.attribution.record, paid) << "fields not given are empty";
  EXPECT_EQ(config.attribution.delaySeconds, 0);

  // A null record means there is none, unlike an absent file, which gives the "Organic" record.
  EXPECT_EQ(PlatformConfig::Load(Write(R"({"attribution": {"record": null}})")).attribution.record, std::nullopt);
}

TEST_F(PlatformConfigTest, WrongFieldsAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* field;
    const char* fault;
  };
  // An unknown field is reported under the object that holds it: 'fil' is named in the fault and
  // ads.units.aaaa in the path. At the top level there is no such path, so field is empty for
  // 'adds'.
  const Case cases[] = {
      {R"({"ads": {"consentDialogState": "maybe"}})", "ads.consentDialogState", "not-determined, applies"},
      {R"({"ads": {"initDelay": "soon"}})", "ads.initDelay", "\"never\""},
      {R"({"ads": {"initDelay": -1}})", "ads.initDelay", "from 0 to 3600"},
      {R"({"ads": {"show": "skip"}})", "ads.show", "close-early"},
      {R"({"ads": {"units": {"aaaa": {"fil": true}}}})", "ads.units.aaaa", "unknown field 'fil'"},
      {R"({"ads": {"defaultUnit": {"network": ""}}})", "ads.defaultUnit.network", "null for none"},
      {R"({"ads": {"reward": {"amount": -2}}})", "ads.reward.amount", "from 0"},
      {R"({"ads": {"variables": {"theme": 1}}})", "ads.variables.theme", "must be a text"},
      {R"({"attribution": {"record": {"adid": 5}}})", "attribution.record.adid", "must be a text"},
      {R"({"adds": {}})", "", "unknown field 'adds'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error = Error(c.text);
    EXPECT_NE(error.find(file_.string()), std::string::npos) << error;
    // An empty field skips the path check. The file name and the fault are still required.
    if (*c.field) {
      EXPECT_NE(error.find(std::string("'") + c.field + "'"), std::string::npos) << error;
    }
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  // The text breaks off after the colon. The parse failure has to arrive as a FieldError too,
  // since Error catches nothing else.
  EXPECT_NE(Error("{\"ads\": ").find("not valid JSON"), std::string::npos);
  // No section is required: an empty object loads without an error.
  EXPECT_EQ(Error("{}"), "");
}

}  // namespace
}  // namespace platform
