// The rating prompt in the shipped game: it opens as level 1's third stage begins, once per
// installation, and only a rating above two stars opens the store page. Taps go through the input
// path; the addresses the app hands to the system are recorded instead of opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/ui/Image.h"
#include "services/PanelRateUsAndroid.h"

namespace {

using testing_support::GameTest;

constexpr const char* kStore = "https://store.example.com/apps/details?id=com.tobin.game";

class RateUsTest : public GameTest {
 protected:
  std::vector<bool> FullStars() {
    std::vector<bool> out;
    for (int i = 0; i < 5; ++i) out.push_back(Shown("buttonRateAndroids" + std::to_string(i) + "/fullStar"));
    return out;
  }
  std::string RateButtonLook() {
    auto* image = Object("imgRateUs")->GetComponent<engine::Image>();
    return image->sprite ? image->sprite->name : "";
  }
  // Level 1 up to its third stage on a fresh install, the prompt open.
  void OpenThePrompt() {
    Launch();
    PlayToThirdStage();
    ASSERT_TRUE(Shown("panelRateUsAndroid"));
    WaitUntilTappable("btnRateUs");
  }
};

TEST_F(RateUsTest, TheThirdStageOfTheFirstLevelOpensThePromptAndMarksItShownAtOnce) {
  Launch();
  StartLevel();
  EXPECT_FALSE(Shown("panelRateUsAndroid"));
  PassStage(0);
  EXPECT_FALSE(Shown("panelRateUsAndroid")) << "not at the second stage";
  EXPECT_EQ(Pref("ShowedRateUs"), -1);
  trace.clear();
  RightAnswer(1).Raise();
  WaitFor([this] { return Saw("StageManager.OnStageGenerated []"); }, 20, "third stage's intro");
  EXPECT_TRUE(Shown("panelRateUsAndroid"));
  EXPECT_EQ(Pref("ShowedRateUs"), 1) << "written before the player answers";
  EXPECT_EQ(FullStars(), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(RateButtonLook(), "rateUsDisabled");

  // The stage runs on under the prompt.
  WaitForQuestion(2);
  EXPECT_TRUE(Shown("panelRateUsAndroid"));

  // The rate button does nothing before a star is chosen.
  TapOk("btnRateUs");
  EXPECT_TRUE(Shown("panelRateUsAndroid"));
  EXPECT_EQ(Pref("ShowedRatePanel"), -1);
  EXPECT_TRUE(opened.empty());
}

TEST_F(RateUsTest, OnlyARatingAboveTwoStarsOpensTheStorePage) {
  struct Case {
    std::vector<int> stars;  // tapped in this order (1 is the first star)
    bool store;
  };
  for (const Case& c : std::vector<Case>{{{1}, false}, {{2}, false}, {{3}, true}, {{5}, true}, {{4, 2}, false}, {{2, 4}, true}}) {
    std::string taps;
    for (int s : c.stars) taps += std::to_string(s) + " ";
    SCOPED_TRACE("stars " + taps);
    std::filesystem::remove_all(data.path());
    std::filesystem::create_directories(data.path());
    opened.clear();
    OpenThePrompt();
    for (int s : c.stars) TapOk("buttonRateAndroids" + std::to_string(s - 1));
    std::vector<bool> full(5, false);
    for (int i = 0; i < c.stars.back(); ++i) full[static_cast<std::size_t>(i)] = true;
    EXPECT_EQ(FullStars(), full);
    EXPECT_EQ(RateButtonLook(), "rateUsEnabled");
    TapOk("btnRateUs");
    EXPECT_FALSE(Shown("panelRateUsAndroid"));
    EXPECT_EQ(Pref("ShowedRatePanel"), 1);
    EXPECT_EQ(opened, c.store ? std::vector<std::string>{kStore} : std::vector<std::string>{});
    Quit();
  }
}

TEST_F(RateUsTest, NoThanksJustCloses) {
  OpenThePrompt();
  TapOk("buttonRateAndroids4");
  TapOk("btnNoThanksRateUs");
  EXPECT_FALSE(Shown("panelRateUsAndroid"));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(Pref("ShowedRatePanel"), -1);
}

TEST_F(RateUsTest, AStorePageTheSystemRefusesStillClosesThePromptAndSaysSo) {
  systemOpensAddresses = false;
  OpenThePrompt();
  TapOk("buttonRateAndroids3");
  TapOk("btnRateUs");
  EXPECT_FALSE(Shown("panelRateUsAndroid"));
  EXPECT_EQ(opened, std::vector<std::string>{kStore});
  ASSERT_FALSE(logLines.empty());
  EXPECT_NE(logLines.back().find("could not be opened"), std::string::npos) << logLines.back();
  EXPECT_NE(logLines.back().find(kStore), std::string::npos) << logLines.back();
}

// Quitting with the prompt open, playing level 1 again after the restart, and a continue on its
// third stage never bring the prompt back.
TEST_F(RateUsTest, ThePromptComesOncePerInstallationAcrossARestart) {
  OpenThePrompt();
  Launch();  // the player quit while it was open
  EXPECT_FALSE(Shown("panelRateUsAndroid"));
  PlayToThirdStage();
  EXPECT_FALSE(Shown("panelRateUsAndroid"));

  WaitForQuestion(2);
  trace.clear();
  WrongAnswer(2).Raise();
  WaitFor([this] { return SawStart("StageManager.OnStageFail "); }, 10, "the third stage's fail");
  trace.clear();
  UIManager::OnContinueWithMoneyButtonPressed.Raise();
  ASSERT_TRUE(Saw("StageManager.OnStageGenerated []")) << "the third stage's intro again";
  Wait(0.5);
  EXPECT_FALSE(Shown("panelRateUsAndroid"));
}

}  // namespace
