/*
 * Drives the currency manager through the UI channels and its own handlers, then checks where a
 * change of money shows: the balance, the lifetime total, the preferences, the custom log and the
 * channel trace. StartScene brings a new endpoint and an empty trace, so expected logs and raises
 * count from the latest start, while the preferences carry over between starts within a test. The
 * used money expected in a log is the total less the balance, held at the largest int.
 */
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "ui/UIManager.h"

using testing_support::Lines;
using Tandem::EventParams;
using MoneyLogs = std::vector<std::pair<std::string, EventParams>>;

namespace {

class CurrencyManagerTest : public testing_support::EconomyTest {
 protected:
  void SetUp() override { StartScene(); }
  static MoneyLogs MoneyLog(int used, int total) {
    return {{"MoneyLog", EventParams{{"UsedMoney", used}, {"TotalMoney", total}}}};
  }
  // The balance as an earlier run left it.
  void StartWithMoney(int money, int total) {
    // The callback runs before the manager is created, so the manager starts up from these
    // numbers. Both keys are overwritten on each call, which lets a loop of cases begin from a
    // known balance.
    StartScene([&](engine::PrefsStore& prefs) {
      prefs.SetInt("money", money);
      prefs.SetInt("totalMoneyEarned", total);
    });
  }
};

}  // namespace

TEST_F(CurrencyManagerTest, FreshInstallStartsAtZeroAndTheFirstRewardReportsNothingUsed) {
  EXPECT_EQ(currency->GetMoneyAmount(), 0);
  EXPECT_EQ(currency->totalMoneyEarned, 0);
  // Starting up and reading a zero balance must leave the store untouched; the first reward writes
  // the key.
  EXPECT_FALSE(runtime->prefs.HasKey("money"));
  EXPECT_EQ(world().Service<CurrencyManager>(), currency) << "readers find the one manager of the scene";

  UIManager::OnGetNormalReward.Raise();
  EXPECT_EQ(currency->GetMoneyAmount(), kReward);
  EXPECT_EQ(currency->totalMoneyEarned, kReward);
  // The default of -1 tells a key that was never written from a stored amount.
  EXPECT_EQ(runtime->prefs.GetInt("money", -1), kReward);
  EXPECT_EQ(runtime->prefs.GetInt("totalMoneyEarned", -1), kReward);
  EXPECT_EQ(endpoint->custom, MoneyLog(0, kReward)) << "UsedMoney first, then TotalMoney";
  EXPECT_TRUE(raises.empty()) << "a reward raises no balance update";
}

TEST_F(CurrencyManagerTest, MultipliedRewardPaysFourTimesInPlaceOfTheNormalOne) {
  // The success panel's order after a watched reward advert: the reward, then the next level.
  UIManager::OnGet2XReward.Raise();
  // Moving to the next level must add nothing more: the balance stays at 100, not 125.
  UIManager::OnNextButtonPressed.Raise();
  EXPECT_EQ(currency->GetMoneyAmount(), 4 * kReward);
  EXPECT_EQ(currency->totalMoneyEarned, 4 * kReward);
  EXPECT_EQ(endpoint->custom, MoneyLog(0, 4 * kReward));
  EXPECT_TRUE(raises.empty());
}

TEST_F(CurrencyManagerTest, PricedSpendsLowerTheBalanceRaiseItOnceAndShowInTheNextLog) {
  // The buttons' own channels join as those classes arrive; the handlers are the manager's.
  struct Case {
    const char* what;
    void (*spend)(CurrencyManager&, int);
  } const cases[] = {
      {"home object", [](CurrencyManager& m, int price) { m.OnUpgradedWithMoney(price); }},
      {"home map", [](CurrencyManager& m, int price) { m.OnUpgradedMapWithMoney(price); }},
      {"skin", [](CurrencyManager& m, int price) { m.OnOpenSkinWithMoney(price); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartWithMoney(50, 50);
    c.spend(*currency, 30);
    EXPECT_EQ(currency->GetMoneyAmount(), 20);
    EXPECT_EQ(currency->totalMoneyEarned, 50);
    EXPECT_EQ(runtime->prefs.GetInt("money", -1), 20);
    EXPECT_EQ(raises, (Lines{"OnMoneyAmountUpdated(20)"}));
    EXPECT_TRUE(endpoint->custom.empty()) << "a spend sends no log of its own";
    UIManager::OnGetNormalReward.Raise();
    // The reward lifts the balance from 20 to 45 and the total from 50 to 75; the 30 between them
    // is the logged used money.
    EXPECT_EQ(endpoint->custom, MoneyLog(30, 50 + kReward));
  }
}

TEST_F(CurrencyManagerTest, ContinueWithMoneyPaysThePriceQuietly) {
  // The price comes off the balance alone. 50 less 40 leaves 10, which is under the price, so the
  // last check of this test is false.
  StartWithMoney(50, 60);
  UIManager::OnContinueWithMoneyButtonPressed.Raise();
  EXPECT_EQ(currency->GetMoneyAmount(), 50 - kContinuePrice);
  EXPECT_EQ(currency->totalMoneyEarned, 60);
  EXPECT_EQ(runtime->prefs.GetInt("money", -1), 50 - kContinuePrice);
  EXPECT_TRUE(raises.empty()) << "no balance update after a continue";
  EXPECT_TRUE(endpoint->events.empty()) << "no analytics after a continue";
  // No balance test here: the fail panel asks CanUseContinueButton before it offers the button.
  EXPECT_FALSE(currency->CanUseContinueButton());
}

TEST_F(CurrencyManagerTest, EqualMoneyIsEnoughToContinue) {
  struct Case {
    int money;
    bool canContinue;
  } const cases[] = {{0, false}, {kContinuePrice - 1, false}, {kContinuePrice, true}, {kContinuePrice + 1, true}, {-5, false}};
  for (const auto& c : cases) {
    StartWithMoney(c.money, 100);
    EXPECT_EQ(currency->CanUseContinueButton(), c.canContinue) << "money " << c.money;
  }
  EXPECT_EQ(currency->GetMoneyAmountForContinueButton(), kContinuePrice);
  EXPECT_EQ(currency->GetEarningMoneyAmountPerLevelPass(), kReward);
}

TEST_F(CurrencyManagerTest, BalanceAndTotalSurviveAnAppRestart) {
  UIManager::OnGetNormalReward.Raise();
  UIManager::OnGet2XReward.Raise();
  currency->OnOpenSkinWithMoney(60);
  UIManager::OnContinueWithMoneyButtonPressed.Raise();
  // Earned 25 + 100 = 125, spent 60 + 40 = 100, so 25 is left.
  const int money = 5 * kReward - 60 - kContinuePrice, total = 5 * kReward;
  ASSERT_EQ(currency->GetMoneyAmount(), money);

  // No prepare callback here, so the numbers below can only come from the preferences file.
  StartScene();
  EXPECT_EQ(currency->GetMoneyAmount(), money);
  EXPECT_EQ(currency->totalMoneyEarned, total);
  UIManager::OnGetNormalReward.Raise();
  EXPECT_EQ(endpoint->custom, MoneyLog(60 + kContinuePrice, total + kReward)) << "spends before the restart still count";
}

TEST_F(CurrencyManagerTest, SumsHoldAtTheEndsOfTheBalanceInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  StartWithMoney(kMax - 10, kMax - 10);
  // Adding 100 to a number ten below the largest int would overflow, so both sums must stop at the
  // limit.
  UIManager::OnGet2XReward.Raise();
  EXPECT_EQ(currency->GetMoneyAmount(), kMax);
  EXPECT_EQ(currency->totalMoneyEarned, kMax);
  StartWithMoney(kMin + 10, 0);
  currency->OnUpgradedWithMoney(100);
  EXPECT_EQ(currency->GetMoneyAmount(), kMin);
  UIManager::OnGetNormalReward.Raise();
  // The balance is now kMin + 25 and the total 25. Their difference is one more than an int can
  // hold, so the log carries kMax.
  EXPECT_EQ(endpoint->custom, MoneyLog(kMax, kReward)) << "used money is held at the largest number too";
}
