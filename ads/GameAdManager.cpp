#include "ads/GameAdManager.h"

void GameAdManager::DisplayRewarded(const std::string& source, std::function<void(bool)> rewardedCallback,
                                    std::function<void()> closedCallback) {
  if (!provider_ || !provider_->IsRewardedAdAvailable()) return;
  provider_->ShowRewardedAd(source, std::move(rewardedCallback), std::move(closedCallback));
}
