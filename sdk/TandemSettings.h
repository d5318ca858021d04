#pragma once
// TandemSettings: the SDK's settings asset ("TandemSettings"), read by every part of the SDK from
// Analytics::settings. The values here are those a newly created asset has; the asset of the app
// sets the rest (keys, ad units, token lists).
//
// For now this holds the fields the advert manager reads; the loading of the asset and its other
// fields come with the analytics start-up. The mediation SDK key is a secret of the app: nothing
// may write it to the log or the driver's output.
#include <string>
#include <vector>

#include "sdk/AttributionTokenInfo.h"

namespace Tandem {

struct TandemSettings {
  // The app starts the advert manager itself (AdManager::Instance) instead of after the first scene.
  bool ManualAdManagerInit = false;
  // Game seconds between an interstitial that failed to load and the next try.
  float InterstitialReloadAttemptInterval = 5.0f;
  // In a desktop editor, treat consent as applying; this app has no editor, so it is never read there.
  bool GDPRTestEnabled = false;
  std::string MediationSDKKey;
  std::string MediationInterstitialAdUnitAndroidId;
  std::string MediationRewardedAdUnitAndroidId;
  std::string MediationBannerAdUnitAndroidId;
  // Attribution milestones of the advert counters: at a row's count, its token is tracked.
  std::vector<AttributionTokenInfo> ClickInterstitialEventsAndroid;
  std::vector<AttributionTokenInfo> WatchInterstitialEventsAndroid;
  std::vector<AttributionTokenInfo> ClickRewardedEventsAndroid;
  std::vector<AttributionTokenInfo> WatchRewardedEventsAndroid;
};

}  // namespace Tandem
