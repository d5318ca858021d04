#pragma once
// AdManager: the SDK's one wrapper around the advert mediation SDK (platform::MediationSdk, the
// running app's through MediationSdk::Current()). It starts the mediation SDK, handles consent,
// keeps one rewarded and one interstitial advert loaded, shows them with the game paused and muted,
// reports the outcome to the caller, and reports advert events to Analytics and, at configured
// counts, to the attribution SDK.
//
// Contract:
// - One component per process on the "TandemAdManager" object, which survives scene loads. It is
//   made by OnFirstSceneLoaded (unless the settings' ManualAdManagerInit) or by the first Instance();
//   Instance() answers null only while no runtime and phone are running (nothing can be shown then).
// - Loading starts once the mediation SDK reports that it started and consent is handled: at once
//   when consent does not apply, else through CheckConsent and SetHasUserConsent. A consent given
//   before the network has started reaches the network, and the loading waits for its start.
// - Whether consent applies is settled (consentKnown) when the network says so, or when it has not
//   said so within the settings' ConsentAnswerTimeout (unscaled seconds from the start request):
//   then consent is taken to apply (consentAssumed, one WARNING line): the attribution SDK follows
//   the stored analytics consent, the consent screen opens unless both consents were given, and
//   the player can decide there; analytics waits for that decision (AnalyticsConsent). A late
//   answer still counts: it replaces the assumption and goes on as a prompt one would (without
//   opening the screen again while it is shown).
// - ShowRewardedAd / ShowInterstitialAd do nothing at all (no pause, no callback, no event) when no
//   advert is ready, and also while one of this manager's adverts is on screen: the network shows
//   one at a time and would refuse the second, and the refusal would resume the game under the
//   first advert.
// - A show pauses (time scale 0) and mutes (master volume 0), saving only values above 0, so the
//   values from before the advert come back afterwards. The game resumes when the rewarded advert
//   is hidden after its reward, one second of unscaled time after it is hidden without a reward
//   (a late reward still reaches the caller in that second), at once when it fails to display, and
//   when an interstitial is hidden or fails to display.
// - The reward callback is called at most once per show: true on the reward, false when the advert
//   fails to display; never with false for an advert closed without reward. A reward callback still
//   pending after the resume stays stored, so a later reward still pays; the next show replaces it.
//   The closed callback runs when the game resumes after the rewarded advert (not after a failure).
// - Callbacks are OwnedCallbacks: one whose owner is gone is skipped, never called.
// - Failed loads are tried again after 3 s (rewarded) or InterstitialReloadAttemptInterval
//   (interstitial) of game time, so a paused game delays them. At most one retry per kind waits at a
//   time: a load that fails while a retry is waiting (a consent change loads at once) is covered by
//   it, so repeated consent changes never multiply the retry loops.
// - While the network reports an advert on screen, taps reach nothing (the world's input blocker).
// - Everything on the main thread; the network delivers its notices from the frame loop.
#include <string>
#include <vector>

#include "engine/base/Channel.h"
#include "engine/base/Math.h"
#include "engine/base/OwnedCallback.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "platform/Mediation.h"
#include "sdk/analytics/AttributionTokenInfo.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace Tandem {

// The game's answer to "which ad unit?", asked anew each time one is needed.
using CustomAdUnitDelegate = std::function<std::string()>;

class AdManager : public engine::Component {
 public:
  using RewardedCallback = engine::OwnedCallback<bool>;
  using ClosedCallback = engine::OwnedCallback<>;

  // ---- instance fields ----
  engine::Ref<engine::GameObject> dataPermissionPanel;  // the consent screen once made
  std::string interstitialSource;
  std::string rewardedSource;
  std::string loadedInterstitialNetwork;
  std::string loadedRewardedNetwork;
  RewardedCallback curRewardedAdRewardedCallback;
  ClosedCallback curRewardedAdClosedCallback;
  ClosedCallback curInterstitialAdClosedCallback;
  bool DoesConsentApply = false;  // read by the settings panel
  // Whether consent applies is settled: the network said so, or consentAssumed.
  bool consentKnown = false;
  // The network's answer did not come in time, so consent is taken to apply until it comes.
  bool consentAssumed = false;
  float oldTimeScale = 1.0f;
  float oldVolume = 1.0f;

  // ---- static fields ----
  static engine::Ref<AdManager> _instance;
  static bool isEventSetupComplete;
  static bool isRewardedReady;
  // Rewarded availability changed; a handler added twice is called once.
  static inline engine::Channel<bool> OnRewardedVideoAvailable{engine::Duplicates::Ignored};
  // The consent screen was shown (true) or hidden (false); a handler added twice is called once.
  static inline engine::Channel<bool> OnConsentScreenVisibilityChanged{engine::Duplicates::Ignored};
  // The mediation SDK has started; no duplicate guard (a handler added twice is called twice).
  static inline engine::Channel<> OnMediationReady{engine::Duplicates::Allowed};
  static CustomAdUnitDelegate customInterstitialAdUnitDelegate;
  static CustomAdUnitDelegate customRewardedAdUnitDelegate;

  // Puts the static fields back as a new process has them (on the engine's static-state list).
  static void ResetStatics();

  // Said by the app's start before Analytics::Init: OnFirstSceneLoaded follows in the same start,
  // so the network's answer on consent is awaited from the SDK's first event on, before the
  // manager exists (AnalyticsConsent::Known). OnFirstSceneLoaded ends the wait for the manager.
  static void AnnounceStartAfterFirstScene();
  static bool startAnnounced;
  // The engine hook after the first scene has loaded: creates the manager unless ManualAdManagerInit.
  static void OnFirstSceneLoaded();
  // Creates the manager when missing; null while no runtime or no phone runs.
  static AdManager* Instance();

  // ---- adverts ----
  void ShowRewardedAd(const std::string& source, RewardedCallback rewardedCallback, ClosedCallback closedCallback);
  bool IsRewardedAdAvailable() const;
  void ShowInterstitialAd(const std::string& source, ClosedCallback closedCallback);
  bool IsInterstitialAvailable() const;
  void SetRewardedCustomAdUnitDelegate(CustomAdUnitDelegate delegate);
  void SetInterstitialCustomAdUnitDelegate(CustomAdUnitDelegate delegate);
  void ShowMediationDebugger();

  // ---- consent ----
  // Shows the consent screen at the page, making it the first time (ConsentScreen).
  void DisplayConsentScreen(int pageNumber);
  // Passes advertising consent to the mediation SDK and starts loading again.
  static void SetHasUserConsent(bool isGranted);
  // Called by the consent screen: raises OnConsentScreenVisibilityChanged.
  static void ConsentScreenVisibilityChanged(bool visible);

  // ---- banner (nothing in the game calls these) ----
  void InitializeBanner(engine::Color bgColor, platform::BannerPosition bannerPos);
  void ShowBanner(const std::string& levelId);
  void HideBanner();

  // Ad units now: the provider's answer when one is set, else the settings'.
  std::string GetRewardedAdUnitId() const;
  std::string GetInterstitialAdUnitId() const;
  std::string GetBannerAdUnitId() const;

 private:
  static void Create(engine::World& world);
  void Init();
  void OnSdkInitialized(const platform::SdkConfiguration& configuration);
  void OnConsentAnswerTimedOut();
  void CheckConsent();
  void Setup();
  void SubscribeCallbacks();
  void LoadRewardedAd();
  void LoadInterstitial();
  void CheckCurrentRewardedLoadStatus();
  void PauseAndMute();
  void RestoreTimeScaleAndVolume();
  void RewardedClosed();
  void IncrementAttributionEvent(const std::string& key, const std::vector<AttributionTokenInfo>& list);

  // Rewarded notices.
  void OnRewardedAdLoadedEvent(const platform::AdInfo& info);
  void OnRewardedAdLoadFailedEvent();
  void OnRewardedAdDisplayedEvent(const platform::AdInfo& info);
  void OnRewardedAdClickedEvent();
  void OnRewardedAdReceivedRewardEvent(const platform::AdReward& reward);
  void OnRewardedAdFailedToDisplayEvent();
  void OnRewardedAdHiddenEvent();
  // Interstitial notices.
  void OnInterstitialLoadedEvent(const platform::AdInfo& info);
  void OnInterstitialLoadFailedEvent();
  void OnInterstitialDisplayedEvent(const platform::AdInfo& info);
  void OnInterstitialClickedEvent();
  void OnInterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
  void OnInterstitialHiddenEvent();

  engine::Co CoConsentAnswerBound(float seconds);
  engine::Co CoRewardedClosedAfterDelay();
  engine::Co CoReloadRewardedAd();
  engine::Co CoReloadInterstitial(float seconds);

  // Between a show and the moment the game resumes from it (or its failure).
  bool showing_ = false;
  // The network has reported its start.
  bool networkStarted_ = false;
  engine::Routine rewardedRetry_;
  engine::Routine interstitialRetry_;
};

}  // namespace Tandem
