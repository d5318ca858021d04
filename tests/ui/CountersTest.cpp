// What the screen writes on the real game scene: level numbers, money, energy and its refill timer,
// the success panel's skin reward gift; and the level select grid built from game.json.
#include <chrono>

#include "economy/SkinLevelRewardStruct.h"
#include "ui/ButtonLevel.h"
#include "ui/GameSceneFixture.h"

namespace {

using testing_support::GameSceneTest;
using testing_support::StageShape;

class CountersTest : public GameSceneTest {
 protected:
  void SetUp() override { Levels({{{1}}, {{1}}, {{1}}}); }
  std::int64_t Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(realClock->UtcNow().time_since_epoch()).count();
  }
};

TEST_F(CountersTest, TheFirstLevelReadsOneAndTwoOnTheMenuAndInTheLevel) {
  StartGame();
  EXPECT_EQ(TextOf("txtMenuLevel"), "1");
  EXPECT_EQ(TextOf("txtMenuNextLevel"), "2");
  EXPECT_EQ(TextOf("txtGameplayCurrentLevel"), "1");
  EXPECT_EQ(TextOf("txtGameplayNextLevel"), "2");
  StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("level", 2); });
  EXPECT_EQ(TextOf("txtMenuLevel"), "3");
  EXPECT_EQ(TextOf("txtGameplayNextLevel"), "4");
}

// The refill timer from the real energy manager on the hand-moved real clock: 55 s into a period
// leaves 245 s; a reference 5700 s ahead (a clock set back) leaves 6000 s.
TEST_F(CountersTest, TheRefillTimerShowsMinutesAndSecondsInBothLabelsAndFullOnlyInTheMenu) {
  struct Case {
    int energy;
    std::int64_t referenceFromNow;
    const char* menu;
    const char* overlay;
    const char* amount;
  } cases[] = {{3, -55, "04:05", "04:05", "3/4"},
               {3, 5700, "100:00", "100:00", "3/4"},
               {0, -299, "00:01", "00:01", "0/4"},
               {4, -10, "FULL", "", "4/4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("energy " + std::to_string(c.energy) + ", reference " + std::to_string(c.referenceFromNow) + " s");
    StartGame([&](engine::Runtime& rt) {
      rt.prefs.SetInt("currentAmountOfEnergy", c.energy);
      rt.prefs.SetInt64("lastEnergyEarned", Now() + c.referenceFromNow);
    });
    Run(0.1);  // the first refill check
    EXPECT_EQ(TextOf("txtMenuRemainingTime"), c.menu);
    EXPECT_EQ(TextOf("txtMenuRemainingTimeInNoEnergyLeftPanel"), c.overlay) << "the overlay's label keeps its last text";
    EXPECT_EQ(TextOf("txtMenuEnergyAmount"), c.amount);
    EXPECT_EQ(TextOf("txtGameplayEnergyAmount"), c.amount);
    EXPECT_FLOAT_EQ(FillOf("imgMenuEnergyAmount"), static_cast<float>(c.energy) / 4);
  }
}

TEST_F(CountersTest, AnEmptyMeterOffersTheRefillAndTheDirectFailPanelSaysYouHaveZero) {
  StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("currentAmountOfEnergy", 1); });
  Press("btnTapToStart");
  WaitForQuestion();
  Answer(2);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelDirectFail"; }, kTimeline + 0.2));
  EXPECT_EQ(TextOf("txtDirectEnergyAmount"), "YOU HAVE 0");
  EXPECT_TRUE(Active("objDirectFailRemainingEnergy"));
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelMenu"; }, config.failPanels.delayForPanel + 1));
  EXPECT_FALSE(Active("btnTapToStart"));
  Run(0.5);  // the black screen fades out
  Press("btnNoThanksPanelNoEnergyLeft");
  EXPECT_TRUE(Active("btnMenuPanelRefill"));
  EXPECT_EQ(TextOf("txtMenuEnergyAmount"), "0/4");
  EXPECT_FLOAT_EQ(FillOf("imgMenuEnergyAmount"), 0);
}

// The success label is written when the level passes, before the reward is paid, and counts up to
// the new balance once it is; a priced spend updates the menu and home labels at once, and no other.
TEST_F(CountersTest, MoneyLabelsFollowTheirOwnMomentsOfWriting) {
  const int reward = config.economy.earningMoneyAmountForLevelPass;
  StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("money", 40); });
  EXPECT_EQ(TextOf("txtCurrencyMenu"), "40");
  StartLevel();
  Answer(1);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, kTimeline + 0.2));
  EXPECT_EQ(TextOf("txtCurrencySuccess"), "40");
  ASSERT_TRUE(RunUntil([this] { return Active("btnMenuSuccessPanel"); }, 2.1));
  Press("btnMenuSuccessPanel");
  EXPECT_EQ(Money().money, 40 + reward);
  EXPECT_EQ(TextOf("txtCurrencySuccess"), "40") << "the count-up starts from the balance the level ended with";
  Run(1.2);
  EXPECT_EQ(TextOf("txtCurrencySuccess"), std::to_string(40 + reward)) << "counted up to the new balance by the panel's closing";
  EXPECT_EQ(TextOf("txtCurrencyMenu"), std::to_string(40 + reward)) << "written on entering the menu";
  Money().OnOpenSkinWithMoney(30);  // what a skin bought for 30 raises
  EXPECT_EQ(TextOf("txtCurrencyMenu"), std::to_string(10 + reward));
  EXPECT_EQ(TextOf("txtCurrencyHome"), std::to_string(10 + reward));
  EXPECT_EQ(TextOf("txtCurrencySkins"), "0") << "the skin shop keeps its own label";
  EXPECT_EQ(TextOf("txtCurrencySuccess"), std::to_string(40 + reward)) << "a spend does not touch the success label";
}

// The shipped catalogue with one level reward: level 1 (the level played) is entry `position` of a
// record of `length` levels, so passing it fills the gift from position / length to
// (position + 1) / length, as 32-bit divisions.
void LevelOneCounts(app::GameConfig& config, int position, int length, int skin = 5) {
  SkinLevelRewardStruct reward{skin, {}};
  for (int k = 0; k < length; ++k) reward.skinLevelIndexes.push_back(k == position ? 1 : 100 + k);
  config.skins.skinLevelRewards = {reward};
}

TEST_F(CountersTest, TheGiftShowsAboveFivePercentCountsUpAndOpensTheNewSkinPanelFromNinetyFive) {
  struct Case {
    int position, length;
    bool gift;
    const char* before;  // the label as the panel opens
    const char* after;   // and once the fill is done
    bool newSkin;
  } cases[] = {{0, 20, false, "", "", false},       // p = 0.05: hidden, the bound is inclusive
               {2, 50, true, "4%", "6%", false},     // p = 0.06
               {2, 5, true, "40%", "60%", false},    // q = 0.4, p = 0.6
               {6, 10, true, "60%", "70%", false},   // 7 of 10
               {46, 50, true, "92%", "94%", false},  // p = 0.94
               {18, 20, true, "90%", "95%", true}};  // 19 of 20
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position + 1) + " of " + std::to_string(c.length));
    LevelOneCounts(config, c.position, c.length);
    StartGame();
    StartLevel();
    Answer(1);
    ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, kTimeline + 0.2));
    EXPECT_EQ(Active("objGiftParent"), c.gift);
    EXPECT_TRUE(Object("newSkinPreview/skins5")->activeSelf()) << "the gift shows the skin it counts towards";
    if (!c.gift) {
      EXPECT_TRUE(Active("btn4XMoney"));
      EXPECT_FALSE(Active("btnNoThanks"));
      Run(2);
      EXPECT_TRUE(Active("btnNoThanks"));
      continue;
    }
    for (const char* button : {"btnNoThanks", "btnMenuSuccessPanel", "btn4XMoney"}) EXPECT_FALSE(Active(button)) << button;
    std::vector<std::string> labels;
    for (int frame = 0; frame < 60 && !Active("btnNoThanks"); ++frame) {
      labels.push_back(TextOf("txtGiftPercentage"));
      Step();
    }
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels.front().back(), '%');
    // The label was written at the whole percent before and the count's first step is under one point.
    const double before = std::stod(c.before);
    EXPECT_GE(std::stod(labels.front()), before) << labels.front();
    EXPECT_LT(std::stod(labels.front()), before + 1) << labels.front();
    for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_GE(std::stod(labels[i]), std::stod(labels[i - 1])) << "counts up";
    EXPECT_NE(labels[1].find('.'), std::string::npos) << "one decimal while counting: " << labels[1];
    EXPECT_EQ(TextOf("txtGiftPercentage"), c.after);
    const float p = static_cast<float>(c.position + 1) / static_cast<float>(c.length);
    EXPECT_FLOAT_EQ(FillOf("imgGift"), p);
    EXPECT_NEAR(static_cast<double>(labels.size()) * kStep, 1.0, 2 * kStep) << "the buttons come back after the 1 s fill";
    for (const char* button : {"btnNoThanks", "btnMenuSuccessPanel", "btn4XMoney"}) EXPECT_TRUE(Active(button)) << button;
    EXPECT_EQ(Active("panelNewSkinUnlock"), c.newSkin);
  }
}

TEST_F(CountersTest, TheGiftCountsFromTheWholePercentBeforeToTheOneAfter) {
  LevelOneCounts(config, 2, 5);  // q = 0.4, p = 0.6
  StartGame();
  StartLevel();
  Answer(1);
  ASSERT_TRUE(RunUntil([this] { return Saw("StageManager.OnLevelPass()"); }, kTimeline + 0.2));
  // The level passed in the last frame; the tweens made their first step in it.
  Run(0.5);
  const std::string halfway = TextOf("txtGiftPercentage");
  const double shown = std::stod(halfway);
  EXPECT_GT(shown, 40);
  EXPECT_LT(shown, 60);
  EXPECT_EQ(halfway.size() - halfway.find('.'), 3u) << halfway << ": one decimal and the sign";
  EXPECT_GT(FillOf("imgGift"), 0.4f);
  EXPECT_LT(FillOf("imgGift"), 0.6f);
  Run(0.6);
  EXPECT_EQ(TextOf("txtGiftPercentage"), "60%");
}

// The real grid: cells past the last level look empty; after 7 completed levels cells 0 to 7
// are playable; a pick closes the panel and starts the level.
TEST_F(CountersTest, TheLevelSelectGridOpensUpToTheReachedLevel) {
  std::vector<std::vector<StageShape>> levels(10, std::vector<StageShape>{StageShape{1}});
  Levels(levels);
  config.levelSelect.gridLength = 12;
  struct Case {
    int completed;
    int playable;
  } cases[] = {{0, 1}, {7, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE("completed " + std::to_string(c.completed));
    StartGame([&](engine::Runtime& rt) { rt.prefs.SetInt("level", c.completed); });
    Press("btnOpenPanelLevels");
    EXPECT_FALSE(Tap("buttonLevels0").clicked) << "dead while the grid slides in";
    Run(config.levelSelect.buttons.moveTime);
    for (int i = 0; i < 12; ++i) {
      const std::string cell = "buttonLevels" + std::to_string(i);
      const std::string look = Active(cell + "/imgCanPlay") ? "play " + TextOf(cell + "/imgCanPlay/txtLevelIndex")
                               : Active(cell + "/imgLocked") ? "locked"
                               : Active(cell + "/imgNoLevelExist") ? "none"
                                                                   : "?";
      const std::string ring = Active(cell + "/imgCurrent") ? " ring" : "";
      const std::string locked = Active(cell + "/imgLocked/imgLockedLock") ? "locked" : "locked without its lock";
      const std::string expected = i < c.playable ? "play " + std::to_string(i + 1) + (i == c.completed ? " ring" : "")
                                   : i < 10       ? "locked"
                                                  : "none";
      EXPECT_EQ(look == "locked" ? locked : look + ring, expected) << cell << ": the ring marks the level the menu starts";
    }
    const std::string pick = "buttonLevels" + std::to_string(c.playable - 1);
    Press(pick);
    EXPECT_EQ(OpenPanel(), "panelGameplay");
    EXPECT_TRUE(Saw("LevelManager.OnLevelSelected(\"Level " + std::to_string(c.playable) + "\"," +
                    std::to_string(c.playable - 1) + ",true)"));
    Run(config.levelSelect.buttons.moveTime);
    EXPECT_FALSE(Active("panelLevels"));
    EXPECT_EQ(LightTick::Given(), 1) << "the panel's tick; the cell gives none";
  }
}

}  // namespace
