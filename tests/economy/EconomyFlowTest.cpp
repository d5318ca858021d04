// Money and energy beside the real stage flow: what a fail and a continue cost, in the order the
// panels rely on, and a scene that leaves every channel as it found it.
#include <gtest/gtest.h>

#include "core/StageFlowFixture.h"
#include "economy/CurrencyManager.h"
#include "economy/EnergyManager.h"

namespace {

using Lines = std::vector<std::string>;

class EconomyFlowTest : public testing_support::StageFlowTest {
 protected:
  static constexpr int kContinuePrice = 40;
  CurrencyManager* currency = nullptr;
  EnergyManager* energy = nullptr;

  void SetUp() override {
    StageFlowTest::SetUp();
    runtime->prefs.SetInt("money", 100);
    engine::World::BuildScope scope(world());
    currency = world().CreateObject("currencyManager")->AddComponent<CurrencyManager>();
    currency->moneyAmountForContinueButton = kContinuePrice;
    currency->earningMoneyAmountForLevelPass = 25;
    energy = world().CreateObject("energyManager")->AddComponent<EnergyManager>();
  }
  void TearDown() override {
    StageManager::OnStageFail.LeaveAll(this);
    StageFlowTest::TearDown();
  }
  int Count(const std::string& prefix) const { return static_cast<int>(Only({prefix}).size()); }
  // The trace lines that begin with one of the prefixes, in order.
  Lines Only(std::initializer_list<std::string> prefixes) const {
    Lines out;
    for (const auto& line : trace)
      for (const auto& p : prefixes)
        if (line.starts_with(p)) {
          out.push_back(line);
          break;
        }
    return out;
  }
  // Plays a three-stage level to a fail at its second stage.
  void FailTheSecondStage() {
    Select(MakeLevel(3), 0, true);
    PlayToQuestion();
    UIManager::OnAnswer1ButtonPressed.Raise();
    Wait(0.9);  // stage 1 passed
    PlayToQuestion();
    UIManager::OnAnswer2ButtonPressed.Raise();
    Wait(0.4);  // stage 2 failed
  }
};

}  // namespace

TEST_F(EconomyFlowTest, FailThenContinueWithMoneyCostsTheMoneyAndGivesTheUnitBack) {
  int energyWhenThePanelOpens = -99;
  StageManager::OnStageFail.Join(this, [&](bool, int) { energyWhenThePanelOpens = energy->EnergyCount(); });
  FailTheSecondStage();
  EXPECT_EQ(energyWhenThePanelOpens, 3) << "the unit is taken before the fail panel reads the count";
  EXPECT_TRUE(currency->CanUseContinueButton());

  UIManager::OnContinueWithMoneyButtonPressed.Raise();
  EXPECT_EQ(currency->GetMoneyAmount(), 100 - kContinuePrice);
  EXPECT_EQ(energy->EnergyCount(), 4);
  EXPECT_EQ(stageManager->stageState, EStageState::IntroAnim) << "the failed stage plays again";
  // The start-up report, then one down before the fail panel and one back up with the continue.
  EXPECT_EQ(Only({"OnStageFail", "OnEnergyAmountUpdated", "OnContinueWithMoney", "OnLevelRestarted"}),
            (Lines{"OnEnergyAmountUpdated(4,4,true)", "OnStageFailForEnergySystem(true,1)", "OnEnergyAmountUpdated(3,4,true)",
                   "OnStageFail(true,1)", "OnContinueWithMoneyButtonPressed", "OnLevelRestarted",
                   "OnEnergyAmountUpdated(4,4,true)"}));
  EXPECT_EQ(Count("OnMoneyAmountUpdated"), 0) << "a continue raises no balance update";
  EXPECT_EQ(runtime->prefs.GetInt("currentAmountOfEnergy", -1), 4);
}

TEST_F(EconomyFlowTest, DestroyedManagersLeaveEveryChannelAsTheyFoundIt) {
  auto counts = engine::ChannelRegistry::ListenerCounts();
  const std::map<std::string, size_t> joined = {
      {"UIManager.OnGetNormalReward", 1}, {"UIManager.OnGet2XReward", 1},
      {"UIManager.OnContinueWithMoneyButtonPressed", 2},  // money and the stage flow
      {"UIManager.OnWatchedAdForRefillEnergy", 1}, {"StageManager.OnStageFailForEnergySystem", 1},
      {"StageManager.OnLevelRestarted", 1}};
  for (const auto& [name, n] : joined) EXPECT_EQ(counts[name], n) << name;
  world().Destroy(&currency->gameObject());
  world().Destroy(&energy->gameObject());
  world().Destroy(&stageManager->gameObject());
  Frames(1);
  EXPECT_EQ(engine::ChannelRegistry::ListenerCounts(), countsBefore);
}
