/*
 * Tests an energy meter that refills with real time, by comparing three views of it: the traced
 * channel raises, the count EnergyCount() reports and the raw values in the store. The views may
 * differ, since the store can hold more than the maximum while the reported count stays within 0
 * to 4. A refill check adds one unit for each whole 300 s since the stored reference time and
 * moves the reference by just those periods, so a started period is not lost. Fails, continues and
 * watched adverts reach the meter through channels. A typical test starts a scene, runs it in
 * quarter-second frames, clears the start-up raises and then acts.
 */
#include <gtest/gtest.h>

#include <limits>

#include <optional>

#include "EconomyFixture.h"
#include "ads/GameAdManager.h"
#include "core/StageManager.h"
#include "support/TestAdverts.h"
#include "ui/UIManager.h"

using testing_support::Lines;

namespace {

// Reads the store directly instead of asking the manager, because the clamped count would hide a
// stored 5 or 15 behind a reported 4.
class EnergyManagerTest : public testing_support::EconomyTest {
 protected:
  // An absent key gives nullopt, so a count that was never written can't be mistaken for a written
  // 4; the reported count is 4 in both cases.
  std::optional<int> StoredCount() const {
    if (!runtime->prefs.HasKey("currentAmountOfEnergy")) return std::nullopt;
    return runtime->prefs.GetInt("currentAmountOfEnergy", -999);
  }
  std::int64_t StoredReference() const { return runtime->prefs.GetInt64("lastEnergyEarned", -999); }
  // What a stage flow that sees a fail sends first.
  static void Fail() { StageManager::OnStageFailForEnergySystem.Raise(true, 1); }
};

}  // namespace

// The first check after a start, from what an earlier run left in the store. Ages are seconds
// before the clock's now (negative: the clock has since been set back).
TEST_F(EnergyManagerTest, FirstRefillCheckFromTheStoredCountAndReference) {
  // With the clock at this value plus 200 and an age of 700, the reference is 500 below the 32-bit
  // limit and still fits an int, while the present time no longer does.
  constexpr std::int64_t k2038 = std::numeric_limits<std::int32_t>::max();
  // One row is one start. With count 2 and age 700, two whole periods are due: the count becomes
  // 4, the reference moves on by 600 and its age is 100 afterwards. With age -100 nothing is due
  // and the countdown shows 300 + 100 = 400. The flag in a countdown raise is true while the meter
  // is below its maximum.
  struct Case {
    const char* what;
    std::optional<int> storedCount;  // nullopt: never written
    std::optional<std::int64_t> referenceAge;
    bool reference32 = false;  // written through the 32-bit set, as earlier versions did
    std::int64_t now = kStart;
    int count;
    // Not clamped at the top: 3 plus the 12 periods of an hour is stored as 15, while the count
    // above reads 4.
    std::optional<int> storedCountAfter;
    std::int64_t referenceAgeAfter;
    Lines raises;  // the start-up raise, then the check's
  } const cases[] = {
      {"fresh install", {}, {}, false, kStart, 4, {}, 0,
       {"OnEnergyAmountUpdated(4,4,true)", "OnEnergyFillCounterUpdated(300,false)"}},
      {"two units due, part of a third carries over", 2, 700, false, kStart, 4, 4, 100,
       {"OnEnergyAmountUpdated(2,4,true)", "OnEnergyAmountUpdated(4,4,true)"}},
      {"closed for an hour from 3", 3, 3600, false, kStart, 4, 15, 0,
       {"OnEnergyAmountUpdated(3,4,true)", "OnEnergyAmountUpdated(4,4,true)"}},
      {"full: the reference still moves on", 4, 300, false, kStart, 4, 5, 0, {"OnEnergyAmountUpdated(4,4,true)"}},
      {"full, mid-period", 4, 299, false, kStart, 4, 4, 299,
       {"OnEnergyAmountUpdated(4,4,true)", "OnEnergyFillCounterUpdated(1,false)"}},
      {"empty, mid-period", 0, 120, false, kStart, 0, 0, 120,
       {"OnEnergyAmountUpdated(0,4,false)", "OnEnergyFillCounterUpdated(180,true)"}},
      {"one short, period just begun", 3, 0, false, kStart, 3, 3, 0,
       {"OnEnergyAmountUpdated(3,4,true)", "OnEnergyFillCounterUpdated(300,true)"}},
      {"-1 left by an earlier version reads as 0, one unit due", -1, 300, false, kStart, 1, 1, 0,
       {"OnEnergyAmountUpdated(0,4,false)", "OnEnergyAmountUpdated(1,4,true)"}},
      {"stored above the maximum reads as the maximum", 9, 10, false, kStart, 4, 9, 10,
       {"OnEnergyAmountUpdated(4,4,true)", "OnEnergyFillCounterUpdated(290,false)"}},
      {"clock set back 100 s", 2, -100, false, kStart, 2, 2, -100,
       {"OnEnergyAmountUpdated(2,4,true)", "OnEnergyFillCounterUpdated(400,true)"}},
      {"clock set back past two periods", 2, -700, false, kStart, 2, 2, -700,
       {"OnEnergyAmountUpdated(2,4,true)", "OnEnergyFillCounterUpdated(1000,true)"}},
      {"reference of the 32-bit set", 2, 700, true, kStart, 4, 4, 100,
       {"OnEnergyAmountUpdated(2,4,true)", "OnEnergyAmountUpdated(4,4,true)"}},
      {"32-bit reference before 2038, read after it", 2, 700, true, k2038 + 200, 4, 4, 100,
       {"OnEnergyAmountUpdated(2,4,true)", "OnEnergyAmountUpdated(4,4,true)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetRealClock(c.now);
    StartScene([&](engine::PrefsStore& prefs) {
      // The preferences file outlives a scene, so without this a row would start from what the
      // previous row stored.
      prefs.DeleteAll();
      if (c.storedCount) prefs.SetInt("currentAmountOfEnergy", *c.storedCount);
      if (c.referenceAge && c.reference32) prefs.SetInt("lastEnergyEarned", static_cast<int>(c.now - *c.referenceAge));
      if (c.referenceAge && !c.reference32) prefs.SetInt64("lastEnergyEarned", c.now - *c.referenceAge);
    });
    Live(kStep);  // the first frame: start-up, then the first check
    // The frame moved the real clock by a quarter second; the whole second must be unchanged, or
    // the expected ages and countdowns would be off by one.
    ASSERT_EQ(Now(), c.now);
    EXPECT_EQ(raises, c.raises);
    EXPECT_EQ(energy->EnergyCount(), c.count);
    EXPECT_EQ(StoredCount(), c.storedCountAfter);
    EXPECT_EQ(StoredReference(), c.now - c.referenceAgeAfter);
  }
}

TEST_F(EnergyManagerTest, FullMeterCountsDownEverySecondAndMovesTheReferenceSilently) {
  SetRealClock(kStart);
  StartScene();
  Live(300);  // checks at game seconds 0.25, 1.25, ... 299.25
  // One start-up raise plus 300 checks. The check at k + 0.25 s sees k whole seconds gone and
  // reports 300 - k, so the values run from 300 down to 1.
  ASSERT_EQ(raises.size(), 301u);
  EXPECT_EQ(raises.front(), "OnEnergyAmountUpdated(4,4,true)");
  for (int k = 0; k < 300; ++k)
    EXPECT_EQ(raises[static_cast<size_t>(k) + 1], "OnEnergyFillCounterUpdated(" + std::to_string(300 - k) + ",false)");
  // Counting down writes no count: the meter is full only because a missing key reads as 4.
  EXPECT_EQ(StoredCount(), std::nullopt);
  EXPECT_EQ(StoredReference(), kStart);

  raises.clear();
  Live(kStep);  // game second 300.25: a whole period has passed
  EXPECT_TRUE(raises.empty()) << "a unit added to a full meter changes nothing visible";
  // The unit is added even to a full meter, 4 + 1 = 5, but both 4 and 5 read as 4, so no raise
  // follows.
  EXPECT_EQ(StoredCount(), 5);
  EXPECT_EQ(StoredReference(), kStart + 300);
  EXPECT_EQ(energy->EnergyCount(), 4);
  Live(1);
  EXPECT_EQ(raises, (Lines{"OnEnergyFillCounterUpdated(299,false)"}));
}

TEST_F(EnergyManagerTest, UnitSpentFromAFullMeterComesBackWhenTheRunningPeriodEnds) {
  SetRealClock(kStart);
  StartScene();
  Live(200);
  // Spending leaves the reference at kStart, so the unit returns at the end of the period already
  // running. A reference reset by the fail would start the countdown at 300 instead of 100.
  Fail();
  EXPECT_EQ(energy->EnergyCount(), 3);
  raises.clear();
  Live(100);  // checks at 200.25 ... 299.25: counting down to the end of the first period
  ASSERT_FALSE(raises.empty());
  EXPECT_EQ(raises.front(), "OnEnergyFillCounterUpdated(100,true)");
  EXPECT_EQ(raises.back(), "OnEnergyFillCounterUpdated(1,true)");
  raises.clear();
  Live(kStep);
  EXPECT_EQ(raises, (Lines{"OnEnergyAmountUpdated(4,4,true)"})) << "100 s after the spending, not 300";
  EXPECT_EQ(StoredReference(), kStart + 300);
}

TEST_F(EnergyManagerTest, TheCountSetterWritesTheValueUnlimitedAboveButNeverBelowZeroAndRaisesOnlyOnAChange) {
  StartScene();
  Live(kStep);
  raises.clear();
  // The steps build on each other, so their order matters. Storing 6 leaves the reading at 4 and
  // raises nothing; 3 then changes the reading from 4 to 3 and raises once. After 0, both -1 and
  // -5 are stored as 0, which is no change.
  struct Step {
    int value;
    int stored;
    int count;
    Lines raises;
  } const steps[] = {
      {6, 6, 4, {}},
      {3, 3, 3, {"OnEnergyAmountUpdated(3,4,true)"}},
      {3, 3, 3, {}},
      {0, 0, 0, {"OnEnergyAmountUpdated(0,4,false)"}},
      {-1, 0, 0, {}},
      {-5, 0, 0, {}},
      {4, 4, 4, {"OnEnergyAmountUpdated(4,4,true)"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.value);
    energy->EnergyCount(s.value);
    EXPECT_EQ(StoredCount(), s.stored);
    EXPECT_EQ(energy->EnergyCount(), s.count);
    EXPECT_EQ(raises, s.raises);
    raises.clear();
  }
}

TEST_F(EnergyManagerTest, FailsCostAUnitWhateverTheArgumentsAndNeverGoBelowZero) {
  StartScene([](engine::PrefsStore& prefs) { prefs.SetInt("currentAmountOfEnergy", 1); });
  Live(kStep);
  raises.clear();
  StageManager::OnStageFailForEnergySystem.Raise(true, 2);
  // The meter is already at 0 here, so this fail neither raises nor stores -1.
  StageManager::OnStageFailForEnergySystem.Raise(false, 0);  // a fail at 0, however it was reached
  EXPECT_EQ(raises, (Lines{"OnEnergyAmountUpdated(0,4,false)"}));
  EXPECT_EQ(energy->EnergyCount(), 0);
  EXPECT_EQ(StoredCount(), 0);

  // Started without a prepare step, so the 0 from the first half comes back from the file.
  StartScene();
  Live(kStep);
  EXPECT_EQ(raises.front(), "OnEnergyAmountUpdated(0,4,false)");
  raises.clear();
  StageManager::OnLevelRestarted.Raise();
  EXPECT_EQ(raises, (Lines{"OnEnergyAmountUpdated(1,4,true)"})) << "a continue gives back a whole unit";
}

TEST_F(EnergyManagerTest, RefillAdvertFillsTheMeterOnlyWhenWatched) {
  struct Case {
    const char* policy;  // the test-advert network's show policy
    int count;
    Lines raises;
    std::vector<bool> callbacks;
    std::size_t shows;
  } const cases[] = {
      {"watch", 4, {"OnEnergyAmountUpdated(4,4,true)"}, {true}, 1},
      {"fail", 1, {}, {false}, 1},
      {"close-early", 1, {}, {}, 1},  // closed before the reward: no callback at all
      {"none", 1, {}, {}, 0},         // no advert ready: nothing is shown, no callback
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    // Written anew for each policy, because the watched row leaves a full meter in the file.
    StartScene([](engine::PrefsStore& prefs) { prefs.SetInt("currentAmountOfEnergy", 1); });
    // Declared after StartScene since it is built on the new runtime, and destroyed at the end of
    // each pass, before the next StartScene resets that runtime.
    testing_support::TestAdverts ads(*runtime);
    ASSERT_TRUE(ads.RunUntilRewardedReady(kStep));
    ads.network().SetShowPolicy(*platform::AdShowPolicy::Parse(c.policy));
    Live(kStep);
    raises.clear();
    std::vector<bool> callbacks;
    // What the refill button asks the gateway for.
    GameAdManager::DisplayRewarded("RefillEnergy", GameAdManager::RewardedCallback(energy, [&](bool success) {
      callbacks.push_back(success);
      if (success) UIManager::OnWatchedAdForRefillEnergy.Raise();
    }));
    Live(10);
    EXPECT_EQ(ads.Count("show"), c.shows);
    std::vector<std::string> sources;  // the shows asked for, by the source they carry
    for (const auto& [name, params] : endpoint->events)
      if (name == "AdStarting") sources.push_back(*params.Find("ad_source")->get_if<std::string>());
    // Parentheses select the constructor taking a count and a value: the source repeated once per
    // show, and an empty list for zero shows.
    EXPECT_EQ(sources, std::vector<std::string>(c.shows, "RefillEnergy"));
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_EQ(energy->EnergyCount(), c.count);
    Lines amounts;  // the counter's countdown goes on meanwhile
    for (const auto& r : raises)
      if (r.starts_with("OnEnergyAmountUpdated")) amounts.push_back(r);
    EXPECT_EQ(amounts, c.raises);
  }
}

TEST_F(EnergyManagerTest, ReferenceTimePast2038IsKeptWholeAcrossRestarts) {
  // Above the 32-bit maximum of 2147483647, so the reference survives only if it is stored and
  // read as 64 bits.
  constexpr std::int64_t k2040 = 2208988800;  // 2040-01-01 00:00:00 UTC
  SetRealClock(k2040);
  StartScene();
  Live(kStep);
  EXPECT_EQ(energy->UnixTimeStamp(), k2040);
  EXPECT_EQ(StoredReference(), k2040);
  EXPECT_EQ(runtime->prefs.GetInt("lastEnergyEarned", -1), std::numeric_limits<int>::max())
      << "a 32-bit reader gets the nearest value, never a cut-off time";
  // Two fails take the count from 4 to 2, leaving room for both units that the 700 s closure will
  // earn.
  Fail();
  Fail();

  realClock->Advance(std::chrono::seconds(700));  // closed for 700 s
  StartScene();
  EXPECT_EQ(StoredReference(), k2040) << "read back from the file as written";
  Live(kStep);
  EXPECT_EQ(raises, (Lines{"OnEnergyAmountUpdated(2,4,true)", "OnEnergyAmountUpdated(4,4,true)"}));
  // Two periods of 300 s are used up; the remaining 100 s count towards the next unit.
  EXPECT_EQ(StoredReference(), k2040 + 600);
}

// Creation is completed when the build scope closes, so values set inside the scope stand for
// scene data. The manager must replace them with its own 4 and 300 at that point, which is why
// they are read again after the scope.
TEST_F(EnergyManagerTest, MaximumAndPeriodAreTheGamesNotTheScenes) {
  EnergyManager* manager = nullptr;
  {
    engine::World::BuildScope scope(world());
    manager = world().CreateObject("energyManager")->AddComponent<EnergyManager>();
    EXPECT_EQ(manager->maxAmountOfEnergy, 4);
    EXPECT_EQ(manager->timeToRefillOneEnergyInSeconds, 300);
    manager->maxAmountOfEnergy = 10;  // what a scene would set before creation
    manager->timeToRefillOneEnergyInSeconds = 60;
  }
  EXPECT_EQ(manager->maxAmountOfEnergy, 4);
  EXPECT_EQ(manager->timeToRefillOneEnergyInSeconds, 300);
}
