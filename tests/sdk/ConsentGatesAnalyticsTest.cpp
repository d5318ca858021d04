// Consent in the real app, driven by taps, with a real collector on loopback: where the advert
// network says consent applies, nothing reaches the collector before the player grants analytics,
// everything waiting goes once they do and is dropped (one log line) if they decline; bridge events
// carry no device or advertising identifier meanwhile; the advertising identifier is neither kept
// nor sent without advertising consent; where consent does not apply nothing is held back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessDriver.h"
#include "platform/Phone.h"
#include "support/TempDir.h"
#include "tools/Collector.h"

namespace {

using Json = nlohmann::json;

// The driver's lines of a script run on a data folder that may already hold an earlier run.
struct Lines {
  std::vector<Json> all;
  // The lines of kind `k` between the echo `from` (or the start) and the echo `to` (or the end).
  std::vector<Json> Between(const std::string& k, const std::string& from, const std::string& to) const {
    std::vector<Json> out;
    bool in = from.empty();
    for (const auto& l : all) {
      if (l["k"] == "echo") {
        if (l["s"] == from) in = true;
        if (l["s"] == to) in = false;
      }
      if (in && l["k"] == k) out.push_back(l);
    }
    return out;
  }
  std::size_t LogCount(const std::string& fragment) const {
    std::size_t n = 0;
    for (const auto& l : all)
      if (l["k"] == "log" && l["s"].get<std::string>().find(fragment) != std::string::npos) ++n;
    return n;
  }
};

class ConsentGatesAnalytics : public ::testing::Test {
 protected:
  testing_support::TempDir data;
  tools::Collector collector;
  int port = collector.Start(0);

  void SetUp() override { ASSERT_GT(port, 0); }
  void ConsentApplies() { Platform(R"({"ads": {"consentDialogState": "applies"}})"); }
  // A fresh install: the data folder emptied.
  void Reinstall() {
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) std::filesystem::remove_all(entry.path());
  }
  void Platform(const std::string& config) { std::ofstream(platform::Phone::ConfigFileIn(data.path())) << config; }
  Lines Drive(const std::string& script) {
    app::DriverOptions o;
    o.dataDir = data.path();
    o.assetsDir = std::filesystem::path(TOBIN_BINARY_DIR) / "assets";
    o.collector = "http://127.0.0.1:" + std::to_string(port);
    o.script = "test";
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(app::RunHeadless(o, in, out, err), 0) << err.str();
    Lines r;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) r.all.push_back(Json::parse(line));
    return r;
  }
  std::size_t Accepted() {
    std::size_t n = 0;
    for (const auto& line : collector.Ledger())
      if (line["status"] == 200) n += line["n"].get<std::size_t>();
    return n;
  }
};

bool AnyHas(const std::vector<Json>& bridge, const char* key) {
  for (const auto& b : bridge)
    if (b["j"].contains(key)) return true;
  return false;
}

// The bridge lines from the first one of `type` on (the start-up's events come before the advert
// network has said whether consent applies; what follows its answer is what consent governs).
std::vector<Json> From(const std::vector<Json>& bridge, const char* type) {
  std::vector<Json> out;
  for (const auto& b : bridge)
    if (!out.empty() || b["j"]["type"] == type) out.push_back(b);
  return out;
}

bool AnyOfType(const std::vector<Json>& bridge, const char* type) {
  for (const auto& b : bridge)
    if (b["j"]["type"] == type) return true;
  return false;
}

TEST_F(ConsentGatesAnalytics, EventsWaitWhileUndecidedAndGoOnceThePlayerAccepts) {
  ConsentApplies();
  const Lines r = Drive("wait 12\necho undecided\ntap page1AcceptButton\nwait 8\necho accepted\n");
  EXPECT_TRUE(r.Between("collector", "", "undecided").empty()) << "nothing sent while undecided";
  const auto sends = r.Between("collector", "undecided", "accepted");
  ASSERT_FALSE(sends.empty());
  EXPECT_EQ(sends[0]["status"], 200);
  EXPECT_GE(sends[0]["n"].get<int>(), 3) << "the install, session and device events waited";

  const auto before = From(r.Between("bridge", "", "undecided"), "consent_screen_opened");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(AnyHas(before, "udid")) << "no device identifier while analytics is not granted";
  EXPECT_FALSE(AnyOfType(r.Between("bridge", "", "accepted"), "idfaCollected"));
  EXPECT_TRUE(AnyHas(r.Between("bridge", "undecided", "accepted"), "udid")) << "granted: the identifier goes along";
  for (const auto& p : r.Between("pref", "", "")) EXPECT_NE(p["key"], "TN_IDFA") << "undecided at collection: not kept";
  EXPECT_EQ(r.LogCount("analytics consent was declined"), 0u);
}

TEST_F(ConsentGatesAnalytics, ADeclineDropsWhatWaitsWithOneLineAndNothingEverReachesTheCollector) {
  ConsentApplies();
  const Lines r = Drive(
      "wait 5\n"
      "tap manageDataSettingsButton\ntap page2NextButton\ntap analyticsToggleButton\n"
      "tap page3AcceptButton\ntap iUnderstandButton\n"
      "wait 12\n"
      "echo declined\n"
      "restart\n"
      "wait 12\n");
  EXPECT_TRUE(r.Between("collector", "", "").empty()) << "not one send, on this start or the next";
  EXPECT_EQ(collector.Ledger().size(), 0u);
  EXPECT_EQ(r.LogCount("analytics consent was declined"), 1u) << "one line for the drop";
  EXPECT_FALSE(AnyHas(From(r.Between("bridge", "", "declined"), "consent_screen_opened"), "udid"));
  // Advertising was granted: the next start keeps and reports the advertising identifier.
  EXPECT_TRUE(AnyOfType(r.Between("bridge", "declined", ""), "idfaCollected"));
  EXPECT_FALSE(AnyHas(r.Between("bridge", "declined", ""), "udid")) << "from the first event of the next start";
}

TEST_F(ConsentGatesAnalytics, WithoutAdvertisingConsentTheAdvertisingIdentifierIsNeitherKeptNorSent) {
  ConsentApplies();
  const Lines r = Drive(
      "wait 5\n"
      "tap manageDataSettingsButton\ntap page2NextButton\ntap advertisingToggleButton\n"
      "tap page3AcceptButton\ntap iUnderstandButton\n"
      "wait 8\n"
      "echo first\n"
      "restart\n"
      "wait 8\n");
  EXPECT_FALSE(AnyOfType(r.Between("bridge", "", ""), "idfaCollected"));
  for (const auto& p : r.Between("pref", "", "")) EXPECT_NE(p["key"], "TN_IDFA");
  EXPECT_TRUE(AnyHas(r.Between("bridge", "first", ""), "udid")) << "analytics was granted";
  EXPECT_GT(Accepted(), 0u) << "analytics granted: the events go";
}

std::vector<std::string> Types(const std::vector<Json>& bridge) {
  std::vector<std::string> out;
  for (const auto& b : bridge) out.push_back(b["j"]["type"]);
  return out;
}

const Json* FirstOfType(const std::vector<Json>& bridge, const char* type) {
  for (const auto& b : bridge)
    if (b["j"]["type"] == type) return &b;
  return nullptr;
}

// The first start's first two bridge events, in the order made.
void ExpectTheStartUpEventsFirst(const std::vector<Json>& bridge) {
  const auto types = Types(bridge);
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types[0], "install");
  EXPECT_EQ(types[1], "session_start");
}

// The start-up's install and session events are made before the advert network has said whether
// consent applies. They go to the bridge once it has, in the order made, stamped with the time they
// were made, and with the device's identifier only where consent does not apply.
TEST_F(ConsentGatesAnalytics, TheFirstStartsEventsWaitForTheNetworksWordOnConsentBeforeTheyCarryAnIdentifier) {
  struct Case {
    const char* dialog;
    bool identified;
  } cases[] = {{"applies", false}, {"does-not-apply", true}, {"not-determined", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    Reinstall();
    Platform(std::string(R"({"ads": {"consentDialogState": ")") + c.dialog + R"(", "initDelay": 3}})");
    // The real clock moves on a minute while the network is still starting.
    const Lines r = Drive("wait 1\nclock 60\nwait 4\necho answered\n");
    const auto bridge = r.Between("bridge", "", "answered");
    ASSERT_GE(bridge.size(), 3u);
    ExpectTheStartUpEventsFirst(bridge);
    EXPECT_EQ(bridge[0]["j"].contains("udid"), c.identified);
    EXPECT_EQ(bridge[1]["j"].contains("udid"), c.identified);
    EXPECT_EQ(AnyHas(bridge, "udid"), c.identified) << "no event before the player's consent carries it";
    const Json* answered = FirstOfType(bridge, "admanager_setup");
    if (!answered) answered = FirstOfType(bridge, "admanager_consentscreendispatched");
    ASSERT_NE(answered, nullptr);
    EXPECT_GE((*answered)["j"]["time"].get<std::int64_t>() - bridge[0]["j"]["time"].get<std::int64_t>(), 60000)
        << "a held event keeps the time it was made at";
  }
}

// An app that goes away (its quit notice) while the network is still starting loses none of the
// held events; not knowing whether consent applies, they go without the identifiers.
TEST_F(ConsentGatesAnalytics, EventsHeldWhenTheAppQuitsBeforeTheAnswerGoWithoutIdentifiers) {
  Platform(R"({"ads": {"consentDialogState": "does-not-apply", "initDelay": 3}})");
  const Lines r = Drive("wait 1\n");
  const auto bridge = r.Between("bridge", "", "");
  ExpectTheStartUpEventsFirst(bridge);
  EXPECT_FALSE(AnyHas(bridge, "udid"));
  std::ifstream file(data.path() / "bridge.jsonl");
  std::size_t lines = 0;
  for (std::string line; std::getline(file, line);) ++lines;
  EXPECT_EQ(lines, bridge.size()) << "in the bridge's own file too";
}

// A network that never starts would keep the player's events waiting for good. After the bound
// consent is taken to apply: nothing goes to the collector and no identifier goes along, nothing is
// lost, and the consent screen lets the player decide; the advert loading still waits for the
// network, which fails every load before its start.
TEST_F(ConsentGatesAnalytics, ANetworkThatNeverAnswersIsTakenToMeanConsentAppliesAndThePlayerCanStillConsent) {
  Platform(R"({"ads": {"consentDialogState": "does-not-apply", "initDelay": "never"}})");
  const Lines r = Drive(
      "wait 9\necho bound\nwait 3\necho assumed\n"
      "tap page1AcceptButton\nwait 8\necho accepted\nwait 20\n");
  EXPECT_TRUE(r.Between("error", "", "").empty()) << "the consent screen was there to tap";
  EXPECT_EQ(r.LogCount("has not said within 10 s whether consent applies"), 1u) << "said once";
  EXPECT_TRUE(r.Between("collector", "", "assumed").empty()) << "nothing sent before the player consents";
  const auto before = r.Between("bridge", "", "assumed");
  EXPECT_TRUE(AnyOfType(before, "install")) << "held until the bound, then handed over";
  EXPECT_FALSE(AnyHas(before, "udid"));
  EXPECT_TRUE(AnyOfType(r.Between("bridge", "", ""), "consent_screen_opened"));
  const auto sends = r.Between("collector", "assumed", "accepted");
  ASSERT_FALSE(sends.empty());
  EXPECT_EQ(sends[0]["status"], 200);
  EXPECT_GE(sends[0]["n"].get<int>(), 3) << "the install, session and device events waited";
  EXPECT_TRUE(AnyHas(r.Between("bridge", "assumed", ""), "udid")) << "granted: the identifier goes along";
  for (const auto& p : r.Between("pref", "", "")) EXPECT_NE(p["key"], "TN_IDFA") << "undecided at collection";
  for (const auto& a : r.Between("ad", "", "")) EXPECT_NE(a["e"], "load") << "no load before the network's start";
}

// The network's answer after the bound still counts. One that says consent applies finds the
// player on the consent screen's settings page and leaves them there; one that says it does not
// apply lets the waiting events go without the player's choice.
TEST_F(ConsentGatesAnalytics, ALateAnswerReplacesTheAssumption) {
  Platform(R"({"ads": {"consentDialogState": "applies", "initDelay": 14}})");
  const Lines applies = Drive(
      "wait 11\ntap manageDataSettingsButton\ntap page2NextButton\nwait 5\necho answered\n"
      "tap page3AcceptButton\nwait 8\n");
  EXPECT_TRUE(applies.Between("error", "", "").empty()) << "still on the settings page after the answer";
  EXPECT_TRUE(applies.Between("collector", "", "answered").empty());
  EXPECT_FALSE(applies.Between("collector", "answered", "").empty()) << "accepted on page 2 with both toggles on";

  Reinstall();
  Platform(R"({"ads": {"consentDialogState": "does-not-apply", "initDelay": 14}})");
  const Lines late = Drive("wait 12\necho assumed\nwait 8\necho answered\n");
  EXPECT_TRUE(late.Between("collector", "", "assumed").empty());
  const auto sends = late.Between("collector", "assumed", "answered");
  ASSERT_FALSE(sends.empty());
  EXPECT_EQ(sends[0]["status"], 200);
  EXPECT_FALSE(AnyHas(late.Between("bridge", "", "assumed"), "udid"));
  EXPECT_TRUE(AnyHas(late.Between("bridge", "assumed", ""), "udid"));
}

TEST_F(ConsentGatesAnalytics, WhereConsentDoesNotApplyNothingIsHeldBack) {
  const Lines r = Drive("wait 8\necho done\n");
  ASSERT_FALSE(r.Between("collector", "", "done").empty());
  EXPECT_EQ(r.Between("collector", "", "done")[0]["status"], 200);
  EXPECT_TRUE(AnyHas(r.Between("bridge", "", ""), "udid"));
  EXPECT_TRUE(AnyOfType(r.Between("bridge", "", ""), "idfaCollected"));
}

}  // namespace
