#include "ads/GameAdManager.h"

#include "engine/base/StaticState.h"

RewardedAdProvider* GameAdManager::provider_ = nullptr;

void GameAdManager::SetProvider(RewardedAdProvider* provider) { provider_ = provider; }

namespace {
// The advert manager of a run registers itself again when that run starts it.
void ForgetProvider() { GameAdManager::SetProvider(nullptr); }
const bool kStaticsRegistered = engine::StaticState::Register("GameAdManager", &ForgetProvider);
}  // namespace

void GameAdManager::DisplayRewarded(const std::string& source, std::function<void(bool)> rewardedCallback,
                                    std::function<void()> closedCallback) {
  if (!provider_ || !provider_->IsRewardedAdAvailable()) return;
  provider_->ShowRewardedAd(source, std::move(rewardedCallback), std::move(closedCallback));
}
