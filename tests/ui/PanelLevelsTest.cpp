// The level select panel over the real level progression and stage flow: ten levels in a pack
// built into the app, a grid of twelve cells, taps through the input path at a fixed step.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "content/AssetBundleManager.h"
#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "core/LevelManager.h"
#include "core/StageManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/RuntimeFixture.h"
#include "support/TestPacks.h"
#include "ui/ButtonLevel.h"
#include "services/LightTick.h"
#include "ui/PanelLevels.h"
#include "ui/UISet.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using State = ButtonLevel::EButtonLevelState;

// Fewer than the cells and than the eleven levels in the pack. The cells at index 10 and 11
// therefore have no level to show, and the eleventh level never appears on the panel.
constexpr int kLevels = 10;
constexpr int kCells = 12;
// Handed to the grid as its move time. The tests wait by the same value, so half of it lands in
// mid-slide and the whole of it at the end.
constexpr double kSlide = 0.5;

// One raise of the level selected channel kept as plain values, so a whole event compares in a
// single expectation. The name is "none" when the event carries no level.
struct Selection {
  std::string level;
  int index;
  bool start;
  bool operator==(const Selection&) const = default;
};
// Lets a failed comparison print the three values in readable form.
std::ostream& operator<<(std::ostream& o, const Selection& s) { return o << s.level << "," << s.index << "," << s.start; }

RectTransform Box(engine::Vec2 position, engine::Vec2 size) {
  RectTransform r;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

class PanelLevelsTest : public testing_support::RuntimeFixture {
 protected:
  testing_support::TempDir appFiles;
  LevelManager* levelManager = nullptr;
  StageManager* stageManager = nullptr;
  PanelLevels* panel = nullptr;
  std::vector<ButtonLevel*> cells;
  std::vector<Selection> selections;
  // Index of the first entry in selections that Next() has not handed out yet. It goes back to
  // zero together with the list.
  size_t seen = 0;

  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    RegisterLevelAssetKind();
  }
  void SetUp() override {
    // Level 11 is there for the fetch in advance that level progression makes.
    std::vector<int> levels;
    for (int n = 1; n <= kLevels + 1; ++n) levels.push_back(n);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before StartScene() builds a runtime over the folder.
    std::ofstream(appFiles.path() / "pack-1", std::ios::binary) << testing_support::MakePack(levels);
  }
  void TearDown() override {
    // The channel is static and outlives the fixture, while the joined lambda holds this. Left
    // joined, it would write into a destroyed object on a later raise.
    LevelManager::OnLevelSelected.LeaveAll(this);
    world().Clear();
  }

  // A fresh run on a player who has completed `completed` levels, waiting on the menu.
  void StartScene(int completed) {
    world().Clear();
    runtime.reset();
    runtime = MakeRuntime(appFiles.path());
    selections.clear();
    seen = 0;
    cells.clear();
    LevelManager::OnLevelSelected.Join(this, [this](LevelSORef l, int index, bool start) {
      selections.push_back({l ? l->name : "none", index, start});
    });
    // Goes into the new runtime's prefs, so it has to come after MakeRuntime() and before the
    // level manager is created. The value counts completed levels: 7 makes Level 8 the reached
    // one.
    runtime->prefs.SetInt("level", completed);
    {
      engine::World::BuildScope scope(world());
      auto* abm = world().CreateObject("assetBundleManager")->AddComponent<AssetBundleManager>();
      LevelPackInfo pack{"pack-1", true, {}};
      for (int n = 1; n <= kLevels + 1; ++n) pack.levels.push_back(n);
      abm->LevelPackInfos.push_back(pack);
      stageManager = world().CreateObject("stageManager")->AddComponent<StageManager>();
      stageManager->stageHolder = world().CreateObject("stageHolder");
      levelManager = world().CreateObject("levelManager")->AddComponent<LevelManager>();
      levelManager->totalNumberOfLevels = kLevels;
      BuildPanel();
    }
    // Takes the first selection off the queue, so what a test reads from Next() afterwards was
    // caused by its own steps.
    ASSERT_EQ(Next().start, false) << "the reached level waits on the menu";
  }

  // The panel covers the upper three quarters of the screen and its grid slides in from the left,
  // so the opener below it stays in reach while the panel is open.
  void BuildPanel() {
    GameObject* canvas = world().CreateUIObject("canvas", nullptr, RectTransform::Fill());
    GameObject* opener = world().CreateUIObject("btnOpenPanelLevels", canvas, Box({0, -800}, {400, 150}));
    opener->AddComponent<engine::Image>();

    RectTransform area = RectTransform::Fill();
    area.anchorMin = {0, 0.25f};
    // Created inactive: the panel starts closed and its first opening comes from the opener's tap.
    GameObject* root = world().CreateUIObject("panelLevels", canvas, area, false);
    root->AddComponent<engine::Image>();
    panel = root->AddComponent<PanelLevels>();
    opener->AddComponent<engine::Button>()->AddListener([p = panel] { p->Enable(); });

    GameObject* grid = world().CreateUIObject("buttons", root, RectTransform::Fill());
    auto* set = grid->AddComponent<UISet>();
    set->enabledAnchorPos = {0, 0};
    // Far enough left to carry the whole grid away: the close button, centred at x 400, ends up at
    // -1100.
    set->disabledAnchorPos = {-1500, 0};
    set->moveTime = static_cast<float>(kSlide);
    panel->buttons = set;

    // A child of the grid, so it slides with the cells and is out of reach whenever they are.
    GameObject* close = world().CreateUIObject("btnClosePanelLevels", grid, Box({400, 600}, {150, 150}));
    close->AddComponent<engine::Image>();
    close->AddComponent<engine::Button>()->AddListener([p = panel] { p->BtnClosePanelLevels(); });

    for (int i = 0; i < kCells; ++i) {
      // Three cells a row, filled from the left and downwards: i = 4 is column 1, row 1, which
      // gives x 0 and y 150. The number in the name is the index the tests tap by.
      GameObject* o = world().CreateUIObject("buttonLevels" + std::to_string(i), grid,
                                             Box({-300.0f + 300.0f * (i % 3), 400.0f - 250.0f * (i / 3)}, {220, 220}));
      o->AddComponent<engine::Image>();
      auto* cell = o->AddComponent<ButtonLevel>();
      // The pointer is captured by value, because the local variable is gone after each turn of
      // the loop.
      o->AddComponent<engine::Button>()->AddListener([cell] { cell->BtnSelectLevel(); });
      cell->imgCanPlay = world().CreateUIObject("imgCanPlay", o, RectTransform::Fill());
      cell->imgCanPlay->AddComponent<engine::Image>();
      // Hangs under the playable picture, so the number is hidden along with it on the other
      // cells.
      cell->txtLevelIndex = world().CreateUIObject("txtLevelIndex", cell->imgCanPlay.get(), RectTransform::Fill())
                                ->AddComponent<engine::Text>();
      cell->imgLocked = world().CreateUIObject("imgLocked", o, RectTransform::Fill());
      cell->imgLocked->AddComponent<engine::Image>();
      cell->imgNoLevelExist = world().CreateUIObject("imgNoLevelExist", o, RectTransform::Fill());
      cell->imgNoLevelExist->AddComponent<engine::Image>();
      // The position in this list is the level index a cell gets, and cells keeps the same order
      // for the tests.
      panel->buttonLevels.push_back(cell);
      cells.push_back(cell);
    }
  }

  // The next selection not yet looked at, running frames until it arrives.
  Selection Next() {
    for (int i = 0; i < 100 && selections.size() == seen; ++i) runtime->Step(0.02);
    return selections.size() > seen ? selections[seen++] : Selection{"none", -1, false};
  }
  bool Open() const { return panel->gameObject().activeSelf(); }
  static std::string Look(const ButtonLevel* cell) {
    const bool canPlay = cell->imgCanPlay->activeSelf(), locked = cell->imgLocked->activeSelf(),
               none = cell->imgNoLevelExist->activeSelf();
    // Exactly one of the three pictures may be active; none or several at once is reported as a
    // look no test expects.
    if (canPlay + locked + none != 1) return "mixed";
    return canPlay ? "playable " + cell->txtLevelIndex->text : locked ? "locked" : "no level";
  }
  void OpenAndWaitForTheGrid() {
    ASSERT_TRUE(Tap("btnOpenPanelLevels").clicked);
    Wait(kSlide);
  }
};

}  // namespace

TEST_F(PanelLevelsTest, CellsOpenUpToTheReachedLevelAndAPickStartsIt) {
  // The playable count is the completed count plus one, held at the ten levels there are: 7 gives
  // 8, while 10 and 25 both give 10.
  struct Case {
    int completed;
    int playable;
  } cases[] = {{0, 1}, {7, 8}, {9, 10}, {10, 10}, {25, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("completed " + std::to_string(c.completed));
    StartScene(c.completed);
    ASSERT_FALSE(Open());
    ASSERT_TRUE(Tap("btnOpenPanelLevels").clicked);
    EXPECT_TRUE(Open());
    Wait(kSlide / 2);
    EXPECT_FALSE(Tap("buttonLevels0").clicked) << "dead while the grid slides in";
    Wait(kSlide / 2);

    for (int i = 0; i < kCells; ++i) {
      const ButtonLevel* cell = cells[static_cast<size_t>(i)];
      // With 8 playable, cells 0 to 7 are selectable, 8 and 9 locked, 10 and 11 without a level.
      const State state = i < c.playable ? State::Selectable : i < kLevels ? State::Locked : State::NoLevelExist;
      EXPECT_EQ(cell->buttonLevelState, state) << "cell " << i;
      // A locked cell still knows its level's index; just the cells past the last level hold -1.
      EXPECT_EQ(cell->buttonLevelIndex, i < kLevels ? i : -1) << "cell " << i;
      const std::string look = i < c.playable ? "playable " + std::to_string(i + 1) : i < kLevels ? "locked" : "no level";
      EXPECT_EQ(Look(cell), look) << "cell " << i;
      if (state == State::Locked) {
        EXPECT_EQ(cell->txtLevelIndex->text, "") << "cell " << i << ": a locked cell gets no number";
      }
    }

    // Locked cells and cells past the last level take the tap and do nothing with it.
    for (int i = c.playable; i < kCells; ++i) EXPECT_TRUE(Tap("buttonLevels" + std::to_string(i)).clicked) << i;
    EXPECT_EQ(Next(), (Selection{"none", -1, false})) << "no level is asked for";
    EXPECT_TRUE(Open());
    // Neither opening the panel nor the fruitless taps give a tick, so the one counted below
    // belongs to the pick.
    EXPECT_EQ(LightTick::Given(), 0);

    // The highest playable cell, counted from zero: with 8 playable it is index 7, which must
    // start "Level 8".
    const int pick = c.playable - 1;
    ASSERT_TRUE(Tap("buttonLevels" + std::to_string(pick)).clicked);
    EXPECT_EQ(LightTick::Given(), 1) << "one tick, from the panel";
    // Has to come before Next(), which may run frames and let the slide move on.
    EXPECT_FALSE(Tap("buttonLevels0").clicked) << "the grid is dead at once";
    EXPECT_EQ(Next(), (Selection{"Level " + std::to_string(pick + 1), pick, true}));
    EXPECT_EQ(stageManager->stageState, EStageState::IntroAnim) << "the level has started";
    EXPECT_TRUE(levelManager->isSpeacialSelection);
    Wait(kSlide);
    EXPECT_FALSE(Open()) << "closed once the grid has slid out";
  }
}

TEST_F(PanelLevelsTest, CloseButtonClosesWithoutStartingAnything) {
  StartScene(3);
  OpenAndWaitForTheGrid();
  ASSERT_TRUE(Tap("btnClosePanelLevels").clicked);
  EXPECT_EQ(LightTick::Given(), 1);
  EXPECT_FALSE(Tap("buttonLevels0").clicked) << "the grid is dead at once";
  EXPECT_TRUE(Open()) << "until the slide is over";
  Wait(kSlide);
  EXPECT_FALSE(Open());
  // The two seconds Next() waits would also catch a selection raised late, after the panel has
  // closed.
  EXPECT_EQ(Next(), (Selection{"none", -1, false}));
  EXPECT_EQ(stageManager->stageState, EStageState::IntroIdle);
  EXPECT_FALSE(levelManager->isSpeacialSelection);
}

TEST_F(PanelLevelsTest, ReopeningWhileTheClosingWaitsKeepsTheNewPanelOpen) {
  StartScene(2);
  OpenAndWaitForTheGrid();
  ASSERT_TRUE(Tap("btnClosePanelLevels").clicked);
  Wait(kSlide / 2);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Tap("btnOpenPanelLevels").clicked) << "the opener is not covered by the panel";
  // The reopening came 0.25 into a closing of 0.5, so this wait runs well past the moment the
  // first closing would have shut the panel.
  Wait(2 * kSlide);
  EXPECT_TRUE(Open()) << "the first closing is over and has not closed the new panel";
  EXPECT_EQ(panel->buttons->gameObject().rect.anchoredPosition, (engine::Vec2{0, 0}));
  ASSERT_TRUE(Tap("buttonLevels2").clicked);
  EXPECT_EQ(Next(), (Selection{"Level 3", 2, true}));
  Wait(kSlide);
  EXPECT_FALSE(Open());
}

TEST_F(PanelLevelsTest, CellsAreWorkedOutAtEveryOpeningAndThePanelLeavesItsChannelWithTheScene) {
  StartScene(0);
  // Counted before any opening, so the one listener more below is the panel's own.
  const size_t before = ButtonLevel::OnSelectDirectLevel.ListenerCount();
  OpenAndWaitForTheGrid();
  EXPECT_EQ(ButtonLevel::OnSelectDirectLevel.ListenerCount(), before + 1) << "joined at the first opening";
  EXPECT_EQ(Look(cells[1]), "locked");
  ASSERT_TRUE(Tap("btnClosePanelLevels").clicked);
  Wait(kSlide);
  // Raised while the panel is closed: cell 1 can turn from locked to playable only if the next
  // opening works the cells out again.
  StageManager::OnDoneWithLevel.Raise();  // a level completed meanwhile
  ASSERT_EQ(Next(), (Selection{"Level 2", 1, false}));
  OpenAndWaitForTheGrid();
  EXPECT_EQ(Look(cells[1]), "playable 2");
  EXPECT_EQ(Look(cells[2]), "locked");
  // Cleared with the panel still open, so it has to leave the channel without having been closed
  // first.
  world().Clear();
  EXPECT_EQ(ButtonLevel::OnSelectDirectLevel.ListenerCount(), 0u) << "the panel and level progression have left";
}
