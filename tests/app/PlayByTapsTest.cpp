// Faults a player meets by taps, played through the headless driver on the shipped story: late
// rewards of the success panel's advert, and what the screen shows around energy and money.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "DriveHeadless.h"
#include "LevelOneScript.h"
#include "engine/services/PrefsStore.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using testing_support::Drive;
using testing_support::DriverLines;

const std::string& kToSuccessPanel = testing_support::kLevelOneToSuccessPanel;

// Whatever the screen did with level 1, level 2 is then played: its first question answered.
const std::string kPlayLevelTwo = "wait 8\ntap btnAnswer1\nwait 8\n";

std::vector<std::string> Channels(const DriverLines& r) {
  std::vector<std::string> out;
  for (const auto& l : r.Kind("channel")) out.push_back(l["n"].get<std::string>() + " " + l["a"].dump());
  return out;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// The level events in order, as "LevelStarted 2001".
std::vector<std::string> LevelEvents(const DriverLines& r) {
  std::vector<std::string> out;
  for (const auto& e : r.Kind("event"))
    if (e.contains("std") && e["std"].get<std::string>().starts_with("Level"))
      out.push_back(e["std"].get<std::string>() + " " + e["p"].value("level_id", ""));
  return out;
}

// The money as last written to the preferences.
int LastMoney(const DriverLines& r) {
  int money = -1;
  for (const auto& p : r.Kind("pref"))
    if (p["key"] == "money") money = p["v"].get<int>();
  return money;
}

int Shows(const DriverLines& r) {
  int n = 0;
  for (const auto& a : r.Kind("ad")) n += a["e"] == "show" ? 1 : 0;
  return n;
}

bool Logged(const DriverLines& r, const std::string& part) {
  for (const auto& l : r.Kind("log"))
    if (l["s"].get<std::string>().find(part) != std::string::npos) return true;
  return false;
}

// The success panel's multiplied-reward advert, rewarded late: whatever the player taps around it,
// exactly one reward is paid, the level is left once and level 2 is the next level played.
TEST(PlayByTaps, ALateRewardOfTheSuccessPanelPaysOnceAndSkipsNoLevel) {
  struct Case {
    const char* name;
    std::string taps;  // from the multiplied-reward tap on
    int money;         // a fresh player's money afterwards
    int multiplied;    // OnGet2XReward raises
    std::vector<std::string> refused;  // taps that must not click
    bool dropped;                       // the reward came after the player moved on
  } const cases[] = {
      // Hidden after 5 s, no thanks 0.3 s later (the game still paused), the reward 0.8 s after
      // the hiding: the tap does not reach the panel, the reward pays.
      {"late-reward 0.8, no thanks in the paused second",
       "ad late-reward 0.8\ntap btn4XMoney\nwait 5.3\ntap btnNoThanks\nwait 2\n", 500, 1, {"btnNoThanks"}, false},
      // The reward 3 s after the hiding: no thanks in the paused second does not reach the panel;
      // after the game went on it pays the level and the late reward is dropped.
      {"late-reward 3, no thanks in the paused second and after",
       "ad late-reward 3\ntap btn4XMoney\nwait 5.3\ntap btnNoThanks\nwait 1.2\ntap btnNoThanks\nwait 3\n", 125, 0,
       {"btnNoThanks"}, true},
      // The menu button after the game went on: paid once, the reward dropped, level 2 on the menu.
      {"late-reward 3, menu after the game went on",
       "ad late-reward 3\ntap btn4XMoney\nwait 6.5\ntap btnMenuSuccessPanel\nwait 3\nwait 1\ntap btnTapToStart\n", 125, 0,
       {}, true},
      // A second advert asked for while the first reward is still to come: one show, and the first
      // reward pays once.
      {"late-reward 3, a second multiplied-reward tap while the reward is due",
       "ad late-reward 3\ntap btn4XMoney\nwait 7.5\ntap btn4XMoney\nwait 2\n", 500, 1, {"btn4XMoney"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir data;
    DriverLines r = Drive(data.path(), kToSuccessPanel + c.taps + kPlayLevelTwo);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto channels = Channels(r);
    EXPECT_EQ(Shows(r), 1) << "one advert for one reward";
    EXPECT_EQ(LastMoney(r), c.money);
    EXPECT_EQ(Count(channels, "UIManager.OnGet2XReward []"), c.multiplied);
    EXPECT_EQ(Count(channels, "UIManager.OnGetNormalReward []"), 1 - c.multiplied);
    EXPECT_EQ(Count(channels, "StageManager.OnDoneWithLevelAndStartNext []") + Count(channels, "StageManager.OnDoneWithLevel []"), 1)
        << "level 1 left once";
    EXPECT_EQ(std::count_if(channels.begin(), channels.end(),
                            [](const std::string& l) { return l.starts_with("LevelManager.OnLevelSelected [\"Level 2\",1,"); }),
              1);
    EXPECT_FALSE(std::any_of(channels.begin(), channels.end(),
                             [](const std::string& l) { return l.starts_with("LevelManager.OnLevelSelected [\"Level 3\""); }))
        << "no level skipped";
    const auto events = LevelEvents(r);
    EXPECT_NE(std::find(events.begin(), events.end(), "LevelStarted 2001"), events.end()) << "level 2 played";
    EXPECT_NE(std::find(events.begin(), events.end(), "LevelSucceeded 2001"), events.end()) << "level 2 played";
    std::vector<std::string> refused;
    for (const auto& e : r.Kind("error")) {
      const std::string s = e["s"];
      EXPECT_NE(s.find("is not interactable"), std::string::npos) << s;
      refused.push_back(s.substr(4, s.find(':') - 4));
    }
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(Logged(r, "the reward for RewardButton2X came after its asker moved on; dropped"), c.dropped);
  }
}

// The state lines of `dump NAME` commands, by name, the last of each.
json State(const DriverLines& r, const std::string& name) {
  json last;
  for (const auto& l : r.Kind("state"))
    if (l["n"] == name) last = l;
  return last;
}

// A data folder an earlier run left: these preferences, and the rating prompt answered.
void Stored(const testing_support::TempDir& data, const std::vector<std::pair<std::string, int>>& values) {
  engine::PrefsStore prefs(data.path() / "prefs.sqlite");
  prefs.SetInt("ShowedRateUs", 1);
  for (const auto& [key, value] : values) prefs.SetInt(key, value);
}

// The level grid holds the menu's energy gate: without energy a pick opens the out-of-energy offer
// and starts nothing; with a unit it starts the level.
TEST(PlayByTaps, APickFromTheLevelGridWithoutEnergyOpensTheOutOfEnergyOffer) {
  struct Case {
    int energy;
    bool starts;
  } const cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.energy);
    testing_support::TempDir data;
    Stored(data, {{"currentAmountOfEnergy", c.energy}});
    DriverLines r = Drive(data.path(), std::string("wait 1\n") + (c.energy == 0 ? "tap btnNoThanksPanelNoEnergyLeft\n" : "") +
                                           "tap btnOpenPanelLevels\nwait 1\ntap buttonLevels0\nwait 1\n"
                                           "dump panelNoEnergyLeft\ndump panelLevels\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& e : r.Kind("error")) ADD_FAILURE() << e.dump();
    const auto channels = Channels(r);
    EXPECT_EQ(Count(channels, "LevelManager.OnLevelSelected [\"Level 1\",0,true]"), c.starts ? 1 : 0);
    EXPECT_EQ(Count(channels, "StageManager.OnLevelStart []"), c.starts ? 1 : 0);
    EXPECT_EQ(State(r, "panelNoEnergyLeft")["active"], !c.starts);
    EXPECT_EQ(State(r, "panelLevels")["active"], false) << "the grid closed either way";
  }
}

// Energy never shows or stays below 0, and the out-of-energy offer gives way to the start as soon
// as the clock has brought a unit back.
TEST(PlayByTaps, AnEmptyMeterReadsZeroAndItsOfferClosesWhenTheClockRefillsAUnit) {
  for (int stored : {0, -1}) {
    SCOPED_TRACE(stored);
    testing_support::TempDir data;
    Stored(data, {{"currentAmountOfEnergy", stored}});
    DriverLines r = Drive(data.path(),
                          "wait 1\ndump txtMenuEnergyAmount\ndump panelNoEnergyLeft\nclock 301\nwait 1.5\n"
                          "dump txtMenuEnergyAmount\ndump panelNoEnergyLeft\ndump btnTapToStart\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> states;
    for (const auto& l : r.Kind("state"))
      states.push_back(json{{"n", l["n"]}, {"active", l["active"]}, {"text", l.value("text", "")}});
    EXPECT_EQ(states, (std::vector<json>{
                          {{"n", "txtMenuEnergyAmount"}, {"active", true}, {"text", "0/4"}},
                          {{"n", "panelNoEnergyLeft"}, {"active", true}, {"text", ""}},
                          {{"n", "txtMenuEnergyAmount"}, {"active", true}, {"text", "1/4"}},
                          {{"n", "panelNoEnergyLeft"}, {"active", false}, {"text", ""}},
                          {{"n", "btnTapToStart"}, {"active", true}, {"text", "TAP TO START"}},
                      }));
  }
}

// The continue-with-money button reads its price at every opening of the fail panel, dead or not.
TEST(PlayByTaps, TheContinueWithMoneyButtonReadsItsPriceWhetherOrNotThePlayerCanPay) {
  struct Case {
    int money;
    bool alive;
  } const cases[] = {{0, false}, {80, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    testing_support::TempDir data;
    Stored(data, {{"money", c.money}});
    // Level 1's third stage: answer 2 is wrong, and the fail offers the continues.
    DriverLines r = Drive(data.path(), "wait 1\ntap btnTapToStart\nwait 5\ntap btnAnswer1\nwait 6.5\ntap btnAnswer2\nwait 7\n"
                                       "tap btnAnswer2\nwait 4.5\ndump txtContinueWithMoneyAmount\ndump btnContinueWithMoney\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& e : r.Kind("error")) ADD_FAILURE() << e.dump();
    EXPECT_EQ(State(r, "txtContinueWithMoneyAmount")["text"], "75");
    EXPECT_EQ(State(r, "btnContinueWithMoney")["interactable"], c.alive);
  }
}

// A skin bought on the menu lowers the balance after the menu's publication: the home's bar opened
// next shows the faces of the new balance (10 pays for no first look).
TEST(PlayByTaps, TheHomeBarOpenedAfterBuyingASkinShowsTheFacesOfTheNewBalance) {
  testing_support::TempDir data;
  Stored(data, {{"money", 410}, {"level", 7}});
  DriverLines r = Drive(data.path(), "wait 1\ntap btnSkins\nwait 1\ntap buttonSkinChanges1\nwait 0.5\ntap btnCloseSkinPanel\n"
                                     "wait 1\ntap btnHome\nwait 1.5\ndump txtCurrencyHome\n"
                                     "dump btnMetaUpgrades0/objHasEnoughMoney\ndump btnMetaUpgrades0/objWatchReward\n"
                                     "tap btnMetaUpgrades0\nwait 0.2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& e : r.Kind("error")) ADD_FAILURE() << e.dump();
  EXPECT_EQ(LastMoney(r), 10) << "the skin was bought";
  EXPECT_EQ(State(r, "txtCurrencyHome")["text"], "10");
  EXPECT_EQ(State(r, "btnMetaUpgrades0/objHasEnoughMoney")["active"], false);
  EXPECT_EQ(State(r, "btnMetaUpgrades0/objWatchReward")["active"], true);
  EXPECT_EQ(Shows(r), 1) << "the advert face asks for its advert";
}

// The success panel's home badge shows what the menu's shows, on the first level passed too.
TEST(PlayByTaps, TheSuccessPanelsHomeBadgeShowsLikeTheMenusOnTheFirstLevelPassed) {
  for (int money : {0, 100}) {
    SCOPED_TRACE(money);
    testing_support::TempDir data;
    Stored(data, {{"money", money}});
    DriverLines r = Drive(data.path(), "wait 1\ndump homeMarkImage\n" + kToSuccessPanel + "dump successHomeMarkImage\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const bool shown = money >= 20;
    EXPECT_EQ(State(r, "homeMarkImage")["active"], shown);
    EXPECT_EQ(State(r, "successHomeMarkImage")["active"], shown);
  }
}

// The success panel's falling notes pass behind the scene's caption plate: on a tall phone and on a
// short one, sampled every half second while they fall, no note shows within the caption's band,
// and notes do show above it.
TEST(PlayByTaps, TheSuccessPanelsNotesNeverShowOverTheCaption) {
  for (const char* device : {"android-phone.json", "phone-16x9.json"}) {
    SCOPED_TRACE(device);
    testing_support::TempDir data;
    std::string script = kToSuccessPanel;
    for (int i = 0; i < 12; ++i) script += "wait 0.5\ndrawlist\n";
    app::DriverOptions o;
    o.dataDir = data.path();
    const std::filesystem::path assets = std::filesystem::path(TOBIN_BINARY_DIR) / "assets";
    o.assetsDir = assets;
    o.deviceFile = assets / "devices" / device;
    o.script = "test";
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless(o, in, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    double plateTop = -1;
    int shown = 0;
    for (std::string line; std::getline(lines, line);) {
      const json l = json::parse(line);
      if (l["k"] != "draw") continue;
      const std::string path = l["path"];
      const auto& rect = l["rect"];  // from the top-left corner
      if (path.ends_with("/CaptionPlate")) plateTop = rect[1].get<double>();
      if (path.find("/moneyRain/banknote") == std::string::npos || rect[2].get<double>() <= 0 || rect[3].get<double>() <= 0) continue;
      ASSERT_GT(plateTop, 0) << "the caption's plate is drawn before the notes";
      ++shown;
      EXPECT_LE(rect[1].get<double>() + rect[3].get<double>(), plateTop + 1) << line;
    }
    EXPECT_GT(shown, 5) << "notes fall on the panel";
  }
}

}  // namespace
