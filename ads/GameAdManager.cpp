#include "ads/GameAdManager.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "sdk/adverts/AdManager.h"

bool GameAdManager::IsAdUnitId(std::string_view text) {
  return text.size() == 16 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void GameAdManager::DisplayRewarded(const std::string& source, RewardedCallback rewardedCallback,
                                    ClosedCallback closedCallback) {
  Tandem::AdManager* ads = Tandem::AdManager::Instance();
  if (!ads || !ads->IsRewardedAdAvailable()) return;
  ads->ShowRewardedAd(source, std::move(rewardedCallback), std::move(closedCallback));
}

namespace {

// An invalid unit would be asked for in vain on every reload; no unit means no advert of that kind.
void RefuseInvalid(engine::Log& log, std::string& unit, const char* kind) {
  if (unit.empty() || GameAdManager::IsAdUnitId(unit)) return;
  log.Write(engine::Severity::Error, std::string("GameAdManager: the ") + kind + " ad unit '" + unit +
                                         "' is not 16 lower-case hexadecimal digits; no " + kind + " adverts");
  unit.clear();
}

}  // namespace

void GameAdManager::Awake() {
  RefuseInvalid(runtime().log, rewardedAdUnitId, "rewarded");
  RefuseInvalid(runtime().log, interstitialAdUnitId, "interstitial");
}

void GameAdManager::OnEnable() {
  Tandem::AdManager* ads = Tandem::AdManager::Instance();
  if (!ads) return;
  ads->SetInterstitialCustomAdUnitDelegate([unit = interstitialAdUnitId] { return unit; });
  ads->SetRewardedCustomAdUnitDelegate([unit = rewardedAdUnitId] { return unit; });
}
