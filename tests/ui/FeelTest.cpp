// The short flourishes on the real game scene: the success panel's count-up with its flying coins,
// the answered button's mark, the home's upgrade burst and the reason line on a dead continue.
// Each only draws: the channel trace of the same taps is what it was without them.
#include <string>

#include "ui/GameSceneFixture.h"

namespace {

using testing_support::GameSceneTest;
using testing_support::StageShape;

class FeelTest : public GameSceneTest {
 protected:
  void SetUp() override { Levels({{{1}, {1}}, {{1}}}); }
  int FlyingCoins() const {
    int n = 0;
    for (int i = 0; i < 5; ++i) n += Active("imgFlyingCoin" + std::to_string(i)) ? 1 : 0;
    return n;
  }
  void ToSuccessPanel() {
    PassTheLevel();
    ASSERT_TRUE(RunUntil([this] { return Alive("btnNoThanks"); }, 2.1));
  }
};

// Mid-way the label is strictly between the two balances and coins are in the air; the next tap
// (here a tap the black screen refuses) or the panel closing shows the new balance at once.
TEST_F(FeelTest, TheSuccessMoneyCountsUpWhileCoinsFlyAndATapOrTheClosingEndsIt) {
  const int reward = config.economy.earningMoneyAmountForLevelPass;
  for (const bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "skipped by a tap" : "run to the panel's closing");
    StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("money", 40); });
    ToSuccessPanel();
    Press("btnNoThanks");
    EXPECT_EQ(Money().money, 40 + reward) << "paid before the count-up starts";
    Run(0.2);
    const int shown = std::stoi(TextOf("txtCurrencySuccess"));
    EXPECT_GT(shown, 40);
    EXPECT_LT(shown, 40 + reward);
    EXPECT_GE(FlyingCoins(), 1);
    if (tap) {
      Tap("btnNoThanks");  // the finger lands on the black screen: nothing is clicked
      Step();
      EXPECT_EQ(TextOf("txtCurrencySuccess"), std::to_string(40 + reward));
      EXPECT_EQ(FlyingCoins(), 0);
    }
    ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelGameplay"; }, 1.5));
    EXPECT_EQ(TextOf("txtCurrencySuccess"), std::to_string(40 + reward));
    EXPECT_EQ(FlyingCoins(), 0);
  }
}

// Answer 1 is right on these stages, answer 2 wrong: a tick or a cross on the button tapped, on no
// other, gone within its time; the stage goes on as the answer says (a wrong first answer is the
// direct fail).
TEST_F(FeelTest, TheAnsweredButtonShowsATickOrACrossForAMoment) {
  struct Case {
    int answer;
    const char* sign;
  } const cases[] = {{1, "\u2713"}, {2, "\u2717"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + std::to_string(c.answer));
    StartGame();
    StartLevel();
    const std::string tapped = "objAnswerMark" + std::to_string(c.answer - 1);
    const std::string other = c.answer == 1 ? "objAnswerMark1" : "objAnswerMark0";
    EXPECT_FALSE(Active(tapped));
    Answer(c.answer);
    Step();
    EXPECT_TRUE(Active(tapped));
    EXPECT_EQ(TextOf(tapped + "/txtAnswerMark" + std::to_string(c.answer - 1)), c.sign);
    EXPECT_FALSE(Active(other));
    Run(0.4);  // the answers have slid away; the mark still shows where the answer stood
    EXPECT_TRUE(Active(tapped));
    EXPECT_FALSE(Alive("btnAnswer" + std::to_string(c.answer)));
    Run(0.3);
    EXPECT_FALSE(Active(tapped)) << "short";
    if (c.answer == 1)
      WaitForQuestion();
    else
      EXPECT_TRUE(RunUntil([this] { return OpenPanel() == "panelDirectFail"; }, kTimeline + 0.2));
    EXPECT_FALSE(Active(tapped)) << "the next question starts unmarked";
  }
}

// Without the continue's price the dead button says why in its caption's place, the price still on it;
// with the price, it reads CONTINUE.
TEST_F(FeelTest, ADeadContinueSaysNotEnoughMoney) {
  const int price = config.economy.moneyAmountForContinueButton;
  for (const int money : {price - 1, price}) {
    SCOPED_TRACE("money " + std::to_string(money));
    StartGame([&](engine::Runtime& rt) { rt.prefs.SetInt("money", money); });
    FailTheSecondStage();
    EXPECT_EQ(Alive("btnContinueWithMoney"), money >= price);
    EXPECT_EQ(Active("txtNotEnoughMoney"), money < price);
    EXPECT_EQ(Active("txtContinueWithMoneyCaption"), money >= price) << "one caption at a time";
    EXPECT_EQ(TextOf("txtNotEnoughMoney"), "NOT ENOUGH MONEY");
  }
}

// A bought look bursts coins and stars out of its button for a moment; a tap ends it at once.
TEST_F(FeelTest, AHomeUpgradeBurstsAtItsButtonAndATapEndsIt) {
  for (const bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "skipped by a tap" : "run out");
    StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("money", 5000); });
    Press("btnHome");
    Run(1);
    ASSERT_EQ(OpenPanel(), "panelHome");
    EXPECT_FALSE(Active("imgUpgradeBurst0"));
    Press("btnMetaUpgrades0");
    Step();
    EXPECT_TRUE(Active("imgUpgradeBurst0"));
    EXPECT_TRUE(Active("imgUpgradeBurst1"));
    if (tap) {
      Tap("objHomeCurrency");  // a tap on nothing that acts
      Step();
    } else {
      Run(0.8);
    }
    EXPECT_FALSE(Active("imgUpgradeBurst0"));
    EXPECT_FALSE(Active("imgUpgradeBurst1"));
  }
}

}  // namespace
