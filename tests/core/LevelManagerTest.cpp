#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <fstream>
#include <limits>

#include "content/AssetBundleManager.h"
#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "core/LevelManager.h"
#include "core/StageManager.h"
#include "platform/AppAnalyticsPlatform.h"
#include "sdk/analytics/Analytics.h"
#include "support/RecordingEndpoint.h"
#include "support/RuntimeFixture.h"
#include "support/TestPacks.h"
#include "ui/ButtonLevel.h"
#include "ui/UIManager.h"

namespace {

struct Selection {
  std::string level;
  int index;
  bool start;
  bool operator==(const Selection&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Selection& s) { return o << s.level << "," << s.index << "," << s.start; }

// Level progression over packs built into the app (levels 1..50 in five packs), no stage flow:
// the test raises the stage flow's end-of-level channels itself.
class LevelManagerTest : public testing_support::RuntimeFixture {
 protected:
  testing_support::TempDir appFiles;
  LevelManager* manager = nullptr;
  std::vector<Selection> selections;
  std::vector<int> prefetched;

  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    RegisterLevelAssetKind();
  }
  void SetUp() override {
    for (int p = 0; p < 5; ++p) {
      std::vector<int> levels;
      for (int n = p * 10 + 1; n <= p * 10 + 10; ++n) levels.push_back(n);
      std::ofstream(appFiles.path() / ("pack-" + std::to_string(p + 1)), std::ios::binary) << testing_support::MakePack(levels);
    }
  }
  void TearDown() override {
    LevelManager::OnLevelSelected.LeaveAll(this);
    world().Clear();
  }
  // Starts the app's scene part for progression on the current data folder; with the stage flow,
  // levels are played through their stages as the UI would drive them.
  void StartScene(int storedLevel = -1, bool withStageFlow = false) {
    world().Clear();
    runtime.reset();
    runtime = MakeRuntime(appFiles.path());  // a fresh run: statics and channels start empty
    LevelManager::OnLevelSelected.Join(this, [this](LevelSORef l, int index, bool start) {
      selections.push_back({l ? l->name : "none", index, start});
    });
    if (storedLevel >= 0) runtime->prefs.SetInt("level", storedLevel);
    engine::World::BuildScope scope(world());
    auto* abm = world().CreateObject("assetBundleManager")->AddComponent<AssetBundleManager>();
    for (int p = 0; p < 5; ++p) {
      LevelPackInfo info{"pack-" + std::to_string(p + 1), true, {}};
      for (int n = p * 10 + 1; n <= p * 10 + 10; ++n) info.levels.push_back(n);
      abm->LevelPackInfos.push_back(info);
    }
    if (withStageFlow) {
      stageManager = world().CreateObject("stageManager")->AddComponent<StageManager>();
      stageManager->stageHolder = world().CreateObject("stageHolder");
    }
    manager = world().CreateObject("levelManager")->AddComponent<LevelManager>();
  }
  StageManager* stageManager = nullptr;
  size_t seen = 0;
  // The next selection not yet looked at, running frames until it arrives (a pack in memory
  // answers at once, one read from the files a frame later).
  Selection Next() {
    for (int i = 0; i < 200 && selections.size() == seen; ++i) runtime->Step(0.02);
    return selections.size() > seen ? selections[seen++] : Selection{"timeout", -1, false};
  }
};

}  // namespace

TEST_F(LevelManagerTest, FreshInstallLoadsLevelOneIdleAndSwitchesDataCollectionOn) {
  StartScene();
  EXPECT_TRUE(AppAnalyticsPlatform::IsDataCollectionEnabled());
  EXPECT_EQ(Next(), (Selection{"Level 1", 0, false}));
  EXPECT_EQ(manager->GetReachedMaxLevel(), 0);
  EXPECT_FALSE(runtime->prefs.HasKey("level"));
}

TEST_F(LevelManagerTest, CounterPastTheLastLevelWrapsButKeepsCounting) {
  StartScene(50);
  EXPECT_EQ(Next(), (Selection{"Level 1", 50, false}));
  EXPECT_EQ(manager->GetCurrentLevel(), 0);
  EXPECT_EQ(manager->GetReachedMaxLevel(), 49);
  StageManager::OnDoneWithLevelAndStartNext.Raise();
  EXPECT_EQ(Next(), (Selection{"Level 2", 51, true}));
  EXPECT_EQ(runtime->prefs.GetInt("level"), 51);
}

TEST_F(LevelManagerTest, ReplayOfAnEarlierLevelNeverMovesTheCounter) {
  StartScene(10);
  Next();
  ButtonLevel::OnSelectDirectLevel.Raise(3);
  EXPECT_EQ(Next(), (Selection{"Level 4", 3, true}));
  for (int expected : {4, 5, 6}) {
    StageManager::OnDoneWithLevelAndStartNext.Raise();
    EXPECT_EQ(Next(), (Selection{"Level " + std::to_string(expected + 1), expected, true}));
  }
  EXPECT_EQ(manager->level, 10);
  StageManager::OnRestartLevel.Raise();  // a restart keeps the direct selection
  EXPECT_EQ(Next(), (Selection{"Level 7", 6, true}));
  StageManager::OnDoneWithLevel.Raise();  // the menu button returns to the reached level
  EXPECT_EQ(Next(), (Selection{"Level 11", 10, false}));
  EXPECT_EQ(runtime->prefs.GetInt("level"), 10) << "as the test stored it";
}

TEST_F(LevelManagerTest, ReplayOfTheReachedLevelCountsAndTheLastLevelWrapsToTheFirst) {
  StartScene(10);
  Next();
  ButtonLevel::OnSelectDirectLevel.Raise(10);
  Next();
  StageManager::OnDoneWithLevelAndStartNext.Raise();
  EXPECT_EQ(Next(), (Selection{"Level 12", 11, true}));
  EXPECT_EQ(runtime->prefs.GetInt("level"), 11);

  StartScene(60);
  Next();
  ButtonLevel::OnSelectDirectLevel.Raise(49);
  EXPECT_EQ(Next(), (Selection{"Level 50", 49, true}));
  StageManager::OnDoneWithLevelAndStartNext.Raise();
  EXPECT_EQ(Next(), (Selection{"Level 1", 0, true}));
  EXPECT_EQ(manager->level, 60);
}

TEST_F(LevelManagerTest, MenuFromTheFailPanelDropsADirectSelection) {
  StartScene(5);
  Next();
  ButtonLevel::OnSelectDirectLevel.Raise(2);
  Next();
  StageManager::OnRestartLevel.Raise();
  EXPECT_EQ(Next(), (Selection{"Level 3", 2, true}));
  StageManager::OnEndStages.Raise();
  EXPECT_EQ(Next(), (Selection{"Level 6", 5, false}));
  StageManager::OnDoneWithLevel.Raise();
  EXPECT_EQ(Next(), (Selection{"Level 7", 6, false}));
  EXPECT_EQ(runtime->prefs.GetInt("level"), 6);
}

TEST_F(LevelManagerTest, NextGroupIsFetchedInAdvance) {
  struct Row {
    int counter;
    std::string prefetchedPack;
  } rows[] = {{9, "pack-2"}, {10, "pack-3"}, {45, "pack-2"}, {0, "pack-2"}, {35, "pack-5"}};
  for (auto& r : rows) {
    StartScene(r.counter);
    Next();
    for (int i = 0; i < 20; ++i) runtime->Step(0.02);
    EXPECT_EQ(AssetBundleManager::assetBundles.count(r.prefetchedPack), 1u) << "counter " << r.counter;
  }
}

TEST_F(LevelManagerTest, CounterSurvivesARestartOfTheApp) {
  StartScene();
  Next();
  StageManager::OnDoneWithLevel.Raise();
  EXPECT_EQ(Next(), (Selection{"Level 2", 1, false}));
  StartScene();
  EXPECT_EQ(Next(), (Selection{"Level 2", 1, false}));
}

// Only the level select panel raises the direct selection, with indexes it checked; any other
// index names no level. It is refused with an error line, no level is asked for, and the game
// goes on from where it was.
TEST_F(LevelManagerTest, DirectSelectionOfAnIndexThatNamesNoLevelIsRefused) {
  StartScene(5);
  ASSERT_EQ(Next(), (Selection{"Level 6", 5, false}));
  engine::LogCapture log(runtime->log);
  for (int index : {50, 60, -1, INT_MAX, INT_MIN}) {
    ButtonLevel::OnSelectDirectLevel.Raise(index);
    EXPECT_EQ(Next().level, "timeout") << index << ": nothing is selected";
    EXPECT_TRUE(log.Contains("level select: level index " + std::to_string(index) + " is outside 0..49; ignored")) << index;
    EXPECT_EQ(manager->GetCurrentLevel(), 5) << index;
    EXPECT_FALSE(manager->isSpeacialSelection) << index;
  }
  EXPECT_EQ(log.Count(engine::Severity::Error), 5u) << "one line each, and no pack request failing after it";
  StageManager::OnDoneWithLevel.Raise();
  EXPECT_EQ(Next(), (Selection{"Level 7", 6, false}));
  ButtonLevel::OnSelectDirectLevel.Raise(49);  // the last level is still there to pick
  EXPECT_EQ(Next(), (Selection{"Level 50", 49, true}));
}

// Level 10 played to its end crosses into the next pack: the counter, the stored value, the level
// started and the stage ids all move on, and the group after it is fetched in advance.
TEST_F(LevelManagerTest, CounterCrossesFromLevelTenToElevenByPlay) {
  struct Case {
    engine::Channel<>* leave;  // the success panel's button
    bool started;
    std::vector<std::string> events;
  } cases[] = {
      {&UIManager::OnNextButtonPressed, true, {"LevelStarted 10001", "LevelSucceeded 10001", "LevelStarted 11001"}},
      {&UIManager::OnMenuSuccessPanelButtonPressed, false, {"LevelStarted 10001", "LevelSucceeded 10001"}},
  };
  for (auto& c : cases) {
    StartScene(9, true);
    auto endpoint = std::make_shared<testing_support::RecordingEndpoint>();
    Tandem::Analytics::AddEndpoint(endpoint);  // after the start: a new runtime starts the facade afresh
    ASSERT_EQ(Next(), (Selection{"Level 10", 9, false}));
    UIManager::OnTapToStartButtonPressed.Raise();
    Wait(0.3);  // the intro ends: the question
    ASSERT_EQ(stageManager->stageState, EStageState::Answering);
    UIManager::OnAnswer1ButtonPressed.Raise();
    Wait(0.3);  // the success timeline ends: the level is passed
    c.leave->Raise();
    EXPECT_EQ(Next(), (Selection{"Level 11", 10, c.started}));
    EXPECT_EQ(manager->level, 10);
    EXPECT_EQ(manager->GetReachedMaxLevel(), 10);
    EXPECT_EQ(runtime->prefs.GetInt("level"), 10);
    EXPECT_EQ(stageManager->stageState, c.started ? EStageState::IntroAnim : EStageState::IntroIdle);
    EXPECT_EQ(endpoint->LevelEvents(), c.events);
    Frames(5);
    EXPECT_EQ(AssetBundleManager::assetBundles.count("pack-3"), 1u) << "levels 21 on are fetched in advance now";
    EXPECT_EQ(AssetBundleManager::assetBundles.count("pack-1"), 0u) << "the pack of level 10 is no longer in use";
  }
}

TEST_F(LevelManagerTest, AStoredCounterNoPlayCanReachIsReadAsTheNearestSoundOne) {
  const std::filesystem::path prefsFile = dataDir.path() / "prefs.sqlite";
  auto errorLines = [&] {
    std::ifstream log(dataDir.path() / "tobin.log");
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.rfind("[ERROR]", 0) == 0;
    return n;
  };
  struct Row {
    long long stored;  // written by hand, as with sqlite3
    Selection expected;
    int errors;
  } rows[] = {{37, {"Level 38", 37, false}, 0},
              {-7, {"Level 1", 0, false}, 1},
              {std::numeric_limits<int>::min(), {"Level 1", 0, false}, 1},
              {1000000000, {"Level 1", 10000000, false}, 1},
              {std::numeric_limits<int>::max(), {"Level 1", 10000000, false}, 1}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.stored);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(prefsFile.c_str(), &db), SQLITE_OK);
    std::string sql = "INSERT OR REPLACE INTO prefs VALUES('level', 0, " + std::to_string(r.stored) + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    int before = errorLines();
    StartScene();
    EXPECT_EQ(Next(), r.expected);  // a level the pack table names was loaded
    EXPECT_EQ(errorLines() - before, r.errors);
    StageManager::OnDoneWithLevel.Raise();  // counting on from the bound stays within it
    Next();
    EXPECT_EQ(runtime->prefs.GetInt("level"), std::min<long long>(std::max<long long>(r.stored, 0) + 1, 10000000));
  }
}
