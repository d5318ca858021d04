/*
 * Keeps the player's balance and lifetime earnings, in memory and in the prefs. Awake loads both,
 * and from then on channel events change them. Income passes through PayLevelReward, which raises
 * both sums and logs them; costs pass through TakeMoney, which lowers the balance alone.
 */
#include "economy/CurrencyManager.h"

#include <algorithm>
#include <limits>

#include "channels/BtnMetaUpgradeChannels.h"
#include "channels/BtnUpgradeMapChannels.h"
#include "channels/ButtonSkinChangeChannels.h"
#include "channels/SkinManagerChannels.h"
#include "channels/UIManagerChannels.h"
#include "engine/base/Saturated.h"
#include "engine/runtime/Runtime.h"
#include "sdk/analytics/Analytics.h"

namespace {

constexpr const char* kMoneyKey = "money";
constexpr const char* kTotalMoneyEarnedKey = "totalMoneyEarned";

}  // namespace

void CurrencyManager::Awake() {
  // ButtonSkinChange::CheckPrice finds the balance through this registration.
  world().SetService(this);
  subscriptions_.Join<&CurrencyManager::OnGetNormalReward>(UIManagerChannels::OnGetNormalReward, this);
  subscriptions_.Join<&CurrencyManager::OnGet2XReward>(UIManagerChannels::OnGet2XReward, this);
  subscriptions_.Join<&CurrencyManager::OnContinueWithMoneyButtonPressed>(UIManagerChannels::OnContinueWithMoneyButtonPressed, this);
  subscriptions_.Join<&CurrencyManager::OnUpgradedWithMoney>(BtnMetaUpgradeChannels::OnUpgradedWithMoney, this);
  subscriptions_.Join<&CurrencyManager::OnUpgradedMapWithMoney>(BtnUpgradeMapChannels::OnUpgradedMapWithMoney, this);
  subscriptions_.Join<&CurrencyManager::OnOpenSkinWithMoney>(ButtonSkinChangeChannels::OnOpenSkinWithMoney, this);
  subscriptions_.Join<&CurrencyManager::OnPrizeMoneyInsteadOfSkin>(SkinManagerChannels::OnPrizeMoneyInsteadOfSkin, this);
  // A missing key reads as 0, so a new player starts with nothing.
  money = runtime().prefs.GetInt(kMoneyKey, 0);
  totalMoneyEarned = runtime().prefs.GetInt(kTotalMoneyEarnedKey, 0);
}

void CurrencyManager::OnGetNormalReward() { PayLevelReward(earningMoneyAmountForLevelPass); }

// Four times, not two: the button is btn4XMoney whatever the channel's name says.
void CurrencyManager::OnGet2XReward() { PayLevelReward(std::int64_t{4} * earningMoneyAmountForLevelPass); }

// Unlike SpendForPrice, this raises no OnMoneyAmountUpdated. StageManager answers the same channel
// by generating the failed stage again.
void CurrencyManager::OnContinueWithMoneyButtonPressed() { TakeMoney(moneyAmountForContinueButton); }

void CurrencyManager::OnUpgradedWithMoney(int price) { SpendForPrice(price); }
void CurrencyManager::OnUpgradedMapWithMoney(int price) { SpendForPrice(price); }
// The sender compares price and balance: ButtonSkinChange calls CheckPrice before it raises this
// channel.
void CurrencyManager::OnOpenSkinWithMoney(int price) { SpendForPrice(price); }
// Earned like a level's pay: it counts towards the lifetime sum.
void CurrencyManager::OnPrizeMoneyInsteadOfSkin(int amount) { PayLevelReward(amount); }

void CurrencyManager::PayLevelReward(std::int64_t amount) {
  // The 64-bit amount widens the sum, so 2,000,000,000 + 400,000,000 does not wrap before
  // Saturated narrows it.
  money = engine::Saturated(money + amount);
  runtime().prefs.SetInt(kMoneyKey, money);
  totalMoneyEarned = engine::Saturated(totalMoneyEarned + amount);
  runtime().prefs.SetInt(kTotalMoneyEarnedKey, totalMoneyEarned);
  SendMoneyLog();
}

void CurrencyManager::TakeMoney(std::int64_t amount) {
  money = engine::Saturated(money - amount);
  runtime().prefs.SetInt(kMoneyKey, money);
}

// Raised after the write, so the money texts and the paid action that follows read the new balance.
void CurrencyManager::SpendForPrice(int price) {
  TakeMoney(price);
  OnMoneyAmountUpdated.Raise(money);
}

void CurrencyManager::SendMoneyLog() const {
  // Spending is derived, not stored: 500 earned in total with a balance of 120 gives UsedMoney
  // 380. PayLevelReward must update both sums before this call, or the new reward would distort
  // the difference.
  const Tandem::EventParams parameters{
      {"UsedMoney", engine::Saturated(std::int64_t{totalMoneyEarned} - money)},
      {"TotalMoney", totalMoneyEarned},
  };
  Tandem::Analytics::LogEvent("MoneyLog", &parameters);
}
