/*
 * Checks how the SDK settings are read from JSON, both from literal text through Parse and from
 * disk through Load. Accepted input yields a settings value whose absent fields keep their
 * defaults; refused input throws engine::FieldError, whose message must name the place of the
 * fault without revealing the key. Two tests read the settings file in the source tree, so editing
 * that file can fail them with no change to the code. The tests share no state and can run in any
 * order.
 */
#include "sdk/analytics/TandemSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/assets/PngFile.h"
#include "engine/base/FieldReader.h"
#include "support/TempDir.h"

namespace Tandem {
namespace {

namespace fs = std::filesystem;

TEST(TandemSettings, AFileWithNoFieldsGivesTheValuesOfANewAsset) {
  const TandemSettings s = TandemSettings::Parse("{}", "TandemSettings.json");
  EXPECT_EQ(s, TandemSettings());
  // Equality with a new object would still hold if a default changed on both sides, so the literal
  // values below pin the defaults themselves.
  EXPECT_FALSE(s.ManualAdManagerInit);
  EXPECT_EQ(s.ConsentAnswerTimeout, 10.0f);
  EXPECT_EQ(s.InterstitialReloadAttemptInterval, 5.0f);
  EXPECT_EQ(s.GDPRBannerPosY, 0.0f);
  EXPECT_EQ(s.GDPRBannerAnchorY, 0.8f);
  EXPECT_FALSE(s.GDPRTestEnabled);
  EXPECT_EQ(s.PushInterval, 3.0f);
  EXPECT_EQ(s.LogLevel, LogLevel::WARNING);
  EXPECT_EQ(s.MediationSDKKey, "") << "no key unless the app's file gives one";
  EXPECT_EQ(s.DeltaDNAAPIURL, "");
  EXPECT_TRUE(s.ABTestElements.empty());
  EXPECT_TRUE(s.LevelAchievedEventsAndroid.empty());
}

TEST(TandemSettings, EveryFieldIsReadFromTheFile) {
  // The numbers, flags and log level here all differ from the defaults, so a field that was
  // skipped would show. The six event lists carry different counts and tokens, so two lists read
  // into each other's place would show as well.
  const TandemSettings s = TandemSettings::Parse(R"({
    "ManualAdManagerInit": true, "ConsentAnswerTimeout": 4.5, "InterstitialReloadAttemptInterval": 2.5,
    "AdNetworkAppAndroidID": "app~1",
    "GameLogo": "sprites/logo.png", "GDPRBannerPosY": -12, "GDPRBannerAnchorY": 0.25, "GDPRTestEnabled": true,
    "CustomBundleID": "com.example.other", "PushInterval": 10, "LogLevel": "DEBUG",
    "ABTestElements": [{"Percent": 0.5, "Name": "shop", "GroupCount": 2}, {"Percent": 1, "Name": "hud", "GroupCount": 3}],
    "MediationSDKKey": "k", "MediationInterstitialAdUnitAndroidId": "i", "MediationRewardedAdUnitAndroidId": "r",
    "MediationBannerAdUnitAndroidId": "b", "AttributionAndroidToken": "t", "DeltaDNADevKey": "dev",
    "DeltaDNALiveKey": "live", "DeltaDNAAPIURL": "https://collector.example/api",
    "ClickInterstitialEventsAndroid": [{"count": 1, "token": "a"}], "WatchInterstitialEventsAndroid": [{"count": 2, "token": "b"}],
    "ClickRewardedEventsAndroid": [{"count": 3, "token": "c"}], "WatchRewardedEventsAndroid": [{"count": 4, "token": "d"}],
    "LevelAchievedEventsAndroid": [{"count": 5, "token": "e"}, {"count": 5, "token": "f"}],
    "RetentionEventsAndroid": [{"count": 7, "token": "g"}]})",
                                                 "TandemSettings.json");
  EXPECT_TRUE(s.ManualAdManagerInit);
  // Exact comparison works because 4.5, like the other fractions in this text, has an exact binary
  // form.
  EXPECT_EQ(s.ConsentAnswerTimeout, 4.5f);
  EXPECT_EQ(s.InterstitialReloadAttemptInterval, 2.5f);
  EXPECT_EQ(s.AdNetworkAppAndroidID, "app~1");
  EXPECT_EQ(s.GameLogo, "sprites/logo.png");
  // Written as the integer -12 in the text: a float field takes whole numbers too, and this one
  // may be negative, unlike PushInterval.
  EXPECT_EQ(s.GDPRBannerPosY, -12.0f);
  EXPECT_EQ(s.GDPRBannerAnchorY, 0.25f);
  EXPECT_TRUE(s.GDPRTestEnabled);
  EXPECT_EQ(s.CustomBundleID, "com.example.other");
  EXPECT_EQ(s.PushInterval, 10.0f);
  EXPECT_EQ(s.LogLevel, LogLevel::DEBUG);
  // ElementsAre also checks the order. A Percent of 1 is accepted, while the refusal table below
  // has 2 turned away.
  EXPECT_THAT(s.ABTestElements, testing::ElementsAre(ABTestElement{0.5f, "shop", 2}, ABTestElement{1.0f, "hud", 3}));
  EXPECT_EQ(s.MediationSDKKey, "k");
  EXPECT_EQ(s.MediationInterstitialAdUnitAndroidId, "i");
  EXPECT_EQ(s.MediationRewardedAdUnitAndroidId, "r");
  EXPECT_EQ(s.MediationBannerAdUnitAndroidId, "b");
  EXPECT_EQ(s.AttributionAndroidToken, "t");
  EXPECT_EQ(s.DeltaDNADevKey, "dev");
  EXPECT_EQ(s.DeltaDNALiveKey, "live");
  EXPECT_EQ(s.DeltaDNAAPIURL, "https://collector.example/api");
  EXPECT_THAT(s.ClickInterstitialEventsAndroid, testing::ElementsAre(AttributionTokenInfo{1, "a"}));
  EXPECT_THAT(s.WatchInterstitialEventsAndroid, testing::ElementsAre(AttributionTokenInfo{2, "b"}));
  EXPECT_THAT(s.ClickRewardedEventsAndroid, testing::ElementsAre(AttributionTokenInfo{3, "c"}));
  EXPECT_THAT(s.WatchRewardedEventsAndroid, testing::ElementsAre(AttributionTokenInfo{4, "d"}));
  // Two entries share the count 5 and both must survive in file order, so a reader that keyed the
  // list by count would lose one.
  EXPECT_THAT(s.LevelAchievedEventsAndroid, testing::ElementsAre(AttributionTokenInfo{5, "e"}, AttributionTokenInfo{5, "f"}));
  EXPECT_THAT(s.RetentionEventsAndroid, testing::ElementsAre(AttributionTokenInfo{7, "g"}));
}

TEST(TandemSettings, TheShippedFileCarriesTheAppsKeysAndNoCollector) {
  const TandemSettings s = TandemSettings::Load(fs::path(TOBIN_SOURCE_DIR) / "assets" / TandemSettings::kFileName);
  // Only the key's length and alphabet are checked, so a failure here prints a number or a
  // condition and never the key.
  EXPECT_EQ(s.MediationSDKKey.size(), 86u);
  // The cast matters because isalnum is undefined for a negative char.
  EXPECT_TRUE(std::all_of(s.MediationSDKKey.begin(), s.MediationSDKKey.end(),
                          [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }));
  EXPECT_EQ(s.DeltaDNAAPIURL, "") << "a run sends to a collector only when told where (--collector)";
  EXPECT_FALSE(s.AttributionAndroidToken.empty());
  EXPECT_EQ(s.LogLevel, LogLevel::WARNING);
}

// The consent screen shows the logo from the built-in files; a path there that holds no picture
// would show an empty box.
TEST(TandemSettings, TheShippedLogoIsASoundPictureOfTheBuiltInFiles) {
  const TandemSettings s = TandemSettings::Load(fs::path(TOBIN_SOURCE_DIR) / "assets" / TandemSettings::kFileName);
  ASSERT_FALSE(s.GameLogo.empty());
  // Joining a folder with an absolute path drops the folder, so an absolute logo path would make
  // the check below look outside the built-in files.
  EXPECT_TRUE(fs::path(s.GameLogo).is_relative()) << s.GameLogo;
  // The settings come from the source tree but the picture from the build tree, so the built
  // assets must be in place before this test runs.
  const fs::path logo = fs::path(TOBIN_BINARY_DIR) / "assets" / s.GameLogo;
  // Binary mode keeps the picture's bytes as they are on platforms that translate line ends in
  // text mode.
  std::ifstream in(logo, std::ios::binary);
  ASSERT_TRUE(in) << logo << " is not among the built-in files";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string fault;
  const auto info = engine::PngFile::Check(bytes, fault);
  // Must stop the test here, since `info` is dereferenced below; `fault` carries the reason into
  // the failure message.
  ASSERT_TRUE(info) << logo << ": " << fault;
  EXPECT_GE(info->width, 200) << "readable on the consent page";
  EXPECT_GE(info->height, 200);
}

TEST(TandemSettings, AWrongFileIsRefusedNamingTheFileTheFieldAndWhatIsAccepted) {
  // Planted in the last two cases beside a fault in another field, and in the final one also as
  // the value of the unknown field, where a message quoting the value would leak it.
  const std::string key = "k3y-that-must-never-show-up-anywhere_0123456789";
  // `message` is a part the error must contain, not the whole of it. The first three texts fail as
  // a whole document, so only the file name is expected; later ones name the field, with an index
  // inside lists, as in 'ABTestElements[0].Percent'.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "TandemSettings.json: "},
      {R"({"PushInterval": 3,})", "TandemSettings.json: "},
      {R"([])", "TandemSettings.json: "},
      {R"({"PushIntervall": 3})", "unknown field 'PushIntervall'"},
      {R"({"PushInterval": "3"})", "field 'PushInterval'"},
      {R"({"PushInterval": -1})", "field 'PushInterval'"},
      {R"({"GDPRBannerAnchorY": 1.5})", "field 'GDPRBannerAnchorY'"},
      {R"({"ManualAdManagerInit": 1})", "field 'ManualAdManagerInit'"},
      {R"({"ConsentAnswerTimeout": -1})", "field 'ConsentAnswerTimeout'"},
      {R"({"ConsentAnswerTimeout": "never"})", "field 'ConsentAnswerTimeout'"},
      {R"({"LogLevel": "Debug"})", R"(field 'LogLevel': must be "DEBUG", "WARNING", "ERROR" or "FATAL")"},
      {R"({"DeltaDNAAPIURL": "collector.example/api"})",
       "field 'DeltaDNAAPIURL': must be an http:// or https:// address, or empty for no collector"},
      {R"({"ABTestElements": [{"Percent": 2, "Name": "a", "GroupCount": 2}]})", "field 'ABTestElements[0].Percent'"},
      {R"({"ABTestElements": [{"Percent": 1, "Name": "", "GroupCount": 2}]})", "field 'ABTestElements[0].Name': must not be empty"},
      {R"({"ABTestElements": [{"Percent": 1, "Name": "a"}]})", "field 'ABTestElements[0].GroupCount'"},
      {R"({"RetentionEventsAndroid": [{"count": 1, "token": ""}]})", "field 'RetentionEventsAndroid[0].token': must not be empty"},
      {R"({"RetentionEventsAndroid": [{"count": 1, "token": "a", "cnt": 2}]})", "unknown field 'cnt'"},
      {R"({"LevelAchievedEventsAndroid": {"count": 1}})", "field 'LevelAchievedEventsAndroid': must be a list"},
      {R"({"MediationSDKKey": ")" + key + R"(", "MediationRewardedAdUnitAndroidId": 7})", "field 'MediationRewardedAdUnitAndroidId'"},
      {R"({"MediationSDKKey": ")" + key + R"(", "Mediation": ")" + key + R"("})", "unknown field 'Mediation'"},
  };
  // ADD_FAILURE does not end the test, so one wrongly accepted text still lets the remaining cases
  // run. An exception of another type is not caught here and would end the test as failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      TandemSettings::Parse(c.text, "TandemSettings.json");
      ADD_FAILURE() << "accepted";
    } catch (const engine::FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Checked for every case, though only those with the planted key could break it.
      EXPECT_EQ(std::string(e.what()).find(key), std::string::npos) << "a message never shows the key: " << e.what();
    }
  }
}

// A missing file is an error of the same type as a bad field, not a silent fall back to the
// defaults that "{}" gives.
TEST(TandemSettings, AMissingFileIsRefusedToo) {
  testing_support::TempDir dir;
  try {
    // The temporary folder is new and nothing is written to it, so the file cannot exist.
    TandemSettings::Load(dir.path() / TandemSettings::kFileName);
    ADD_FAILURE() << "a missing file was accepted";
  } catch (const engine::FieldError& e) {
    // Searching for a part of the message allows a folder path before the file name, which differs
    // from run to run.
    EXPECT_NE(std::string(e.what()).find("TandemSettings.json: cannot be read (the SDK settings are required)"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace Tandem
