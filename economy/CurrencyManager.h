#pragma once
// Money: the player's one soft currency. Pays the level rewards, takes every spend, keeps the
// lifetime sum of rewards, writes both numbers the moment they change ("money", "totalMoneyEarned")
// and reports the balance to analytics after each reward. One per scene; readers find it with
// world().Service<CurrencyManager>() and never write it. No balance test on spends: the buttons
// that raise the spend channels decide whether the player can pay.
#include <cstdint>

#include "channels/CurrencyManagerChannels.h"
#include "core/Subscriptions.h"
#include "engine/scene/Component.h"

class CurrencyManager : public engine::Component, public CurrencyManagerChannels {
 public:
  std::int32_t moneyAmountForContinueButton = 0;    // set in the scene
  std::int32_t earningMoneyAmountForLevelPass = 0;  // set in the scene
  std::int32_t money = 0;
  std::int32_t totalMoneyEarned = 0;

  std::int32_t GetMoneyAmount() const { return money; }
  std::int32_t GetEarningMoneyAmountPerLevelPass() const { return earningMoneyAmountForLevelPass; }
  std::int32_t GetMoneyAmountForContinueButton() const { return moneyAmountForContinueButton; }
  bool CanUseContinueButton() const { return money >= moneyAmountForContinueButton; }

  // Channel listeners.
  void OnGetNormalReward();
  void OnGet2XReward();
  void OnContinueWithMoneyButtonPressed();
  void OnUpgradedWithMoney(int price);
  void OnUpgradedMapWithMoney(int price);
  void OnOpenSkinWithMoney(int price);
  void OnPrizeMoneyInsteadOfSkin(int amount);

 protected:
  void Awake() override;

 private:
  void PayLevelReward(std::int64_t amount);
  void TakeMoney(std::int64_t amount);
  void SpendForPrice(int price);
  void SendMoneyLog() const;
  core::Subscriptions subscriptions_{*this};
};
