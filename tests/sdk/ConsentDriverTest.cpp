// The consent screen in the real app: the advert manager opens it where the phone's mediation SDK
// says consent applies, and the headless driver taps its pages by name.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessDriver.h"
#include "platform/Phone.h"
#include "support/TempDir.h"

namespace {

// Runs the app once over a script of driver commands and judges it purely by the JSON lines it
// prints. Drive sets up the data folder, runs the script, parses the output line by line and
// returns a DriverRun. The test then filters those lines by kind or by consent event, in printed
// order, so it can compare whole sequences. A restart inside the script stays in the same run, so
// the results span both starts.
struct DriverRun {
  std::vector<nlohmann::json> lines;
  std::map<std::string, long long> prefs;  // the last value written to each key
  // The consent screen's events, in order.
  std::vector<std::string> Consent() const {
    static const std::set<std::string> kScreen{
        "consent_screen_opened", "consent_screen_closed", "page1_accept_button_clicked", "manage_data_settings_clicked",
        "page2_accept_button_clicked", "page2_next_button_clicked", "page3_back_button_clicked",
        "page3_accept_button_clicked", "page3_accept_without_consent", "i_understand_button_clicked",
        "let_me_fix_button_clicked", "consent_warning_clicked"};
    std::vector<std::string> names;
    // Each line must carry "k", since indexing a const JSON object needs the key to exist;
    // "custom" is tested first because some events may lack it.
    for (const auto& l : lines)
      if (l["k"] == "event" && l.contains("custom") && kScreen.count(l["custom"])) names.push_back(l["custom"]);
    return names;
  }
  std::vector<nlohmann::json> Kind(const std::string& k) const {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
      if (l["k"] == k) out.push_back(l);
    return out;
  }
};

DriverRun Drive(const std::string& script) {
  testing_support::TempDir data;
  // The stream is a temporary, closed at the end of this statement, so the configuration is on
  // disk before the app starts.
  std::ofstream(platform::Phone::ConfigFileIn(data.path())) << R"({"ads": {"consentDialogState": "applies"}})";
  app::DriverOptions o;
  o.dataDir = data.path();
  o.assetsDir = std::filesystem::path(TOBIN_BINARY_DIR) / "assets";
  o.script = "test";
  std::istringstream in(script);
  std::ostringstream out, err;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(app::RunHeadless(o, in, out, err), 0) << err.str();
  DriverRun r;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    r.lines.push_back(nlohmann::json::parse(line));
    const auto& j = r.lines.back();
    // Later writes replace earlier ones, across the restart too; values that are not integers are
    // left out of the map.
    if (j["k"] == "pref" && j["v"].is_number_integer()) r.prefs[j["key"]] = j["v"];
  }
  return r;
}

TEST(ConsentInTheApp, PageTwoWithAnalyticsOffThenIUnderstandStoresZeroOneOneAndAsksAgainNextStart) {
  const DriverRun r = Drive(
      "wait 3\n"
      "tap btnSettingsMenu\n"
      "tap manageDataSettingsButton\n"
      "tap page2NextButton\n"
      "tap analyticsToggleButton\n"
      "tap page3AcceptButton\n"
      "tap iUnderstandButton\n"
      "dump warningPanel\n"
      "restart\n"
      "wait 3\n"
      "dump consentScreen\n");
  // The refused tap on the covered menu button is reported as an error line, yet the script
  // carries on and still ends with 0.
  const auto errors = r.Kind("error");
  ASSERT_EQ(errors.size(), 1u) << nlohmann::json(errors).dump();
  EXPECT_NE(errors[0]["s"].get<std::string>().find("tap btnSettingsMenu: btnSettingsMenu is covered by DataCanvas"),
            std::string::npos)
      << errors[0];
  // at() throws for a key that was never written, so a missing write fails the test instead of
  // reading as 0.
  EXPECT_EQ(r.prefs.at("AnalyticConsent"), 0);
  EXPECT_EQ(r.prefs.at("AdvertisingConsent"), 1);
  EXPECT_EQ(r.prefs.at("ConsentAsked"), 1);
  EXPECT_EQ(r.Consent(), (std::vector<std::string>{"consent_screen_opened", "manage_data_settings_clicked",
                                                  "page2_next_button_clicked", "page3_accept_without_consent",
                                                  "i_understand_button_clicked", "consent_screen_closed",
                                                  "consent_screen_opened"}));
  // One state line for each dump: the first is warningPanel before the restart, the second
  // consentScreen after it.
  const auto states = r.Kind("state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["active"], true) << "the banner after the close";
  EXPECT_EQ(states[1]["active"], true) << "consent still incomplete: the screen again on the next start";
  std::vector<double> volumes;
  for (const auto& l : r.Kind("volume")) volumes.push_back(l["v"]);
  EXPECT_EQ(volumes, (std::vector<double>{0, 1, 0, 1})) << "muted while shown, on both starts; back when the app ends";
}

}  // namespace
