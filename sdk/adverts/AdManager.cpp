/*
 * Runs the app's adverts on top of the mediation network, from consent and loading to showing and
 * reporting. Init starts the network; its answer, or a timeout, leads through the consent check to
 * Setup, which fills the callback slots once and loads an interstitial and a rewarded advert. A
 * Show call stores the callbacks, pauses and mutes the game and sets showing_; the network's
 * events then end the advert, restore the game and load the next one. The static state outlives
 * the manager object, so it has its own reset.
 */
#include "sdk/adverts/AdManager.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/SdkLog.h"
#include "sdk/consent/ConsentScreen.h"
#include "sdk/consent/DataPermissionPanel.h"

namespace Tandem {

namespace {

constexpr double kRewardedReloadSeconds = 3.0;
// Long enough for a reward the network reports just after the advert closed.
constexpr double kRewardAfterCloseSeconds = 1.0;

// Needs a current mediation SDK; Instance creates no manager without one.
platform::MediationSdk& Network() { return platform::MediationSdk::Current(); }

// The SDK's own lines about adverts; they name no severity, so every log level lets them through.
void Line(const std::string& text) { engine::Debug::Log(text); }

std::string NetworkOf(const platform::AdInfo& info) { return info.networkName.value_or(""); }

}  // namespace

engine::Ref<AdManager> AdManager::_instance;
bool AdManager::isEventSetupComplete = false;
bool AdManager::isRewardedReady = false;
bool AdManager::startAnnounced = false;
CustomAdUnitDelegate AdManager::customInterstitialAdUnitDelegate;
CustomAdUnitDelegate AdManager::customRewardedAdUnitDelegate;

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("Tandem::AdManager", &AdManager::ResetStatics);
}  // namespace

// Putting isEventSetupComplete back to false matters most here: the next manager then fills the
// callback slots with handles to itself. Left true, the slots would keep handles to the old
// manager, and the network's events would reach nobody.
void AdManager::ResetStatics() {
  _instance.Reset();
  isEventSetupComplete = false;
  isRewardedReady = false;
  startAnnounced = false;
  OnRewardedVideoAvailable.Clear();
  OnConsentScreenVisibilityChanged.Clear();
  OnMediationReady.Clear();
  customInterstitialAdUnitDelegate = nullptr;
  customRewardedAdUnitDelegate = nullptr;
}

// ---- start-up ----

void AdManager::AnnounceStartAfterFirstScene() { startAnnounced = true; }

void AdManager::OnFirstSceneLoaded() {
  startAnnounced = false;
  if (!Analytics::settings.ManualAdManagerInit) Instance();
}

// Creates the manager on the first call that finds both a runtime and a mediation SDK. Until then
// the result is null, so callers have to check it.
AdManager* AdManager::Instance() {
  if (!_instance && engine::Runtime::HasCurrent() && platform::MediationSdk::HasCurrent())
    Create(engine::Runtime::Current().world);
  return _instance.get();
}

void AdManager::Create(engine::World& world) {
  engine::GameObject* object = world.CreateObject("TandemAdManager");
  world.DontDestroyOnLoad(object);
  auto* manager = object->AddComponent<AdManager>();
  // Stored before Init runs, because the consent check calls SetHasUserConsent, which goes through
  // Instance. If the network answered from inside InitializeSdk, an empty _instance would make
  // Instance create a second manager.
  _instance = manager->RefTo(manager);
  manager->Init();
}

void AdManager::Init() {
  Line("TandemAdManager::Init");
  platform::MediationSdk& network = Network();
  network.SetSdkKey(Analytics::settings.MediationSDKKey);
  // The network's advert covers the app, as another activity would on a phone.
  world().SetInputBlocker([] {
    return platform::MediationSdk::HasCurrent() && Network().IsShowing() ? std::string("an advert is on screen") : std::string();
  });
  // Set before InitializeSdk is called, so that an answer cannot arrive while the slot is still
  // empty.
  network.callbacks.sdkInitialized = [self = RefTo(this)](const platform::SdkConfiguration& configuration) {
    if (self) self->OnSdkInitialized(configuration);
  };
  // A network that never starts must not keep the analytics waiting for good.
  StartRoutine(CoConsentAnswerBound(Analytics::settings.ConsentAnswerTimeout));
  network.InitializeSdk();
}

// Waits in real time, so a paused game does not stretch the bound. networkStarted_ is tested after
// the wait, so an answer that came in the meantime turns the timeout into nothing.
engine::Co AdManager::CoConsentAnswerBound(float seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  if (!networkStarted_) OnConsentAnswerTimedOut();
}

// Taking consent to apply is the choice that protects the player: without their consent nothing
// goes to the collector and no identifier goes with any event, yet every event stays queued, and
// the consent screen lets them decide now rather than when the network finally starts.
void AdManager::OnConsentAnswerTimedOut() {
  char seconds[32];
  // The %g format leaves out trailing zeros, so 10.0 appears in the message as 10 and 2.5 as 2.5.
  std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(Analytics::settings.ConsentAnswerTimeout));
  SdkLog(LogLevel::WARNING, std::string("TandemAdManager: the advert network has not said within ") + seconds +
                                " s whether consent applies; consent is taken to apply until it does");
  // These values are provisional: OnSdkInitialized overwrites all three when the network answers,
  // and networkStarted_ stays false, so nothing is loaded yet.
  DoesConsentApply = true;
  consentKnown = true;
  consentAssumed = true;
  CheckConsent();
}

void AdManager::OnSdkInitialized(const platform::SdkConfiguration& configuration) {
  // GDPRTestEnabled counts only in a desktop editor, which this app does not have.
  DoesConsentApply = configuration.consentDialogState == platform::ConsentDialogState::Applies;
  consentKnown = true;
  consentAssumed = false;
  // Has to be true before CheckConsent runs, because SetHasUserConsent calls Setup only for a
  // started network. Where consent applies, that is the way to the first load; otherwise Setup is
  // called directly below.
  networkStarted_ = true;
  // Raised after the consent fields are filled, so handlers can read them, and before the first
  // load, so a handler can still install a custom ad unit delegate that this load will use.
  OnMediationReady.Raise();
  if (DoesConsentApply) {
    Analytics::LogEvent("admanager_consentscreendispatched");
    CheckConsent();
  } else {
    Setup();
  }
}

void AdManager::CheckConsent() {
  // Only a stored 1 counts as granted. A missing key reads as 0, so a player who has never
  // answered is asked, and so is one who granted only one of the two.
  const bool analytics = engine::PlayerPrefs::GetInt("AnalyticConsent", 0) == 1;
  const bool advertising = engine::PlayerPrefs::GetInt("AdvertisingConsent", 0) == 1;
  Analytics::SetHasUserConsent(analytics);
  SetHasUserConsent(advertising);
  // A screen the player has open already (taken to apply before the network answered) stays on
  // the page they are on.
  if (!(analytics && advertising) && !DataPermissionPanel::IsPanelActive()) DisplayConsentScreen(0);
}

// Passes the advertising choice to the network whether or not it has started; only the loading
// waits for the start. When Instance gives null, nothing is logged or passed on.
void AdManager::SetHasUserConsent(bool isGranted) {
  AdManager* manager = Instance();
  if (!manager) return;
  const EventParams params{{"granted", isGranted}};
  Analytics::LogEvent("admanager_setuserconsent", &params);
  Network().SetHasUserConsent(isGranted);
  // A network that has not started fails every load; its start runs the consent check, which
  // sets up the loading then.
  if (manager->networkStarted_) manager->Setup();
}

void AdManager::ConsentScreenVisibilityChanged(bool visible) { OnConsentScreenVisibilityChanged.Raise(visible); }

void AdManager::DisplayConsentScreen(int pageNumber) {
  ConsentScreen::DisplayConsentScreen(pageNumber);
  dataPermissionPanel = ConsentScreen::dataPermissionPanel;
}

// Every consent change comes through here and loads again; the network ignores a load for a unit
// that is loading or loaded, so this never multiplies requests or retry loops.
void AdManager::Setup() {
  Analytics::LogEvent("admanager_setup");
  if (!isEventSetupComplete) {
    SubscribeCallbacks();
    // The flag also tells the two delegate setters that loading has begun; while it is false they
    // just store the delegate and leave the load to Setup.
    isEventSetupComplete = true;
  }
  LoadInterstitial();
  LoadRewardedAd();
}

// Each slot holds a handle to this manager and does nothing once it is gone.
void AdManager::SubscribeCallbacks() {
  platform::MediationCallbacks& c = Network().callbacks;
  const engine::Ref<AdManager> self = RefTo(this);
  using platform::AdInfo;
  using platform::AdReward;
  c.rewardedLoaded = [self](const std::string&, const AdInfo& info) {
    if (self) self->OnRewardedAdLoadedEvent(info);
  };
  c.rewardedLoadFailed = [self](const std::string&, int) {
    if (self) self->OnRewardedAdLoadFailedEvent();
  };
  c.rewardedDisplayed = [self](const std::string&, const AdInfo& info) {
    if (self) self->OnRewardedAdDisplayedEvent(info);
  };
  c.rewardedClicked = [self](const std::string&, const AdInfo&) {
    if (self) self->OnRewardedAdClickedEvent();
  };
  c.rewardedHidden = [self](const std::string&, const AdInfo&) {
    if (self) self->OnRewardedAdHiddenEvent();
  };
  c.rewardedFailedToDisplay = [self](const std::string&, int, const AdInfo&) {
    if (self) self->OnRewardedAdFailedToDisplayEvent();
  };
  c.rewardedReceivedReward = [self](const std::string&, const AdReward& reward, const AdInfo&) {
    if (self) self->OnRewardedAdReceivedRewardEvent(reward);
  };
  c.interstitialLoaded = [self](const std::string&, const AdInfo& info) {
    if (self) self->OnInterstitialLoadedEvent(info);
  };
  c.interstitialLoadFailed = [self](const std::string&, int) {
    if (self) self->OnInterstitialLoadFailedEvent();
  };
  c.interstitialDisplayed = [self](const std::string&, const AdInfo& info) {
    if (self) self->OnInterstitialDisplayedEvent(info);
  };
  c.interstitialClicked = [self](const std::string&, const AdInfo&) {
    if (self) self->OnInterstitialClickedEvent();
  };
  c.interstitialHidden = [self](const std::string&, const AdInfo&) {
    if (self) self->OnInterstitialHiddenEvent();
  };
  c.interstitialFailedToDisplay = [self](const std::string& adUnitId, int errorCode, const AdInfo&) {
    if (self) self->OnInterstitialFailedToDisplayEvent(adUnitId, errorCode);
  };
}

// ---- ad units ----

std::string AdManager::GetRewardedAdUnitId() const {
  // A delegate that is set wins over the settings, even when it answers with an empty unit;
  // loading is then skipped and the advert counts as unavailable. It is asked again on each call,
  // so its answer may change over time.
  return customRewardedAdUnitDelegate ? customRewardedAdUnitDelegate() : Analytics::settings.MediationRewardedAdUnitAndroidId;
}

std::string AdManager::GetInterstitialAdUnitId() const {
  return customInterstitialAdUnitDelegate ? customInterstitialAdUnitDelegate()
                                          : Analytics::settings.MediationInterstitialAdUnitAndroidId;
}

std::string AdManager::GetBannerAdUnitId() const { return Analytics::settings.MediationBannerAdUnitAndroidId; }

void AdManager::LoadRewardedAd() {
  const std::string unit = GetRewardedAdUnitId();
  if (!unit.empty()) Network().LoadRewardedAd(unit);
}

void AdManager::LoadInterstitial() {
  const std::string unit = GetInterstitialAdUnitId();
  if (!unit.empty()) Network().LoadInterstitial(unit);
}

void AdManager::SetRewardedCustomAdUnitDelegate(CustomAdUnitDelegate delegate) {
  customRewardedAdUnitDelegate = std::move(delegate);
  // The new delegate may name another unit, so that unit is requested at once instead of after the
  // next advert.
  if (isEventSetupComplete) LoadRewardedAd();
}

void AdManager::SetInterstitialCustomAdUnitDelegate(CustomAdUnitDelegate delegate) {
  customInterstitialAdUnitDelegate = std::move(delegate);
  if (isEventSetupComplete) LoadInterstitial();
}

bool AdManager::IsRewardedAdAvailable() const {
  const std::string unit = GetRewardedAdUnitId();
  return !unit.empty() && Network().IsRewardedAdReady(unit);
}

bool AdManager::IsInterstitialAvailable() const {
  const std::string unit = GetInterstitialAdUnitId();
  return !unit.empty() && Network().IsInterstitialReady(unit);
}

// Turns the network's readiness into an event on change. Starting from false, the readings true,
// true, false raise it twice: once with true and once with false.
void AdManager::CheckCurrentRewardedLoadStatus() {
  const bool available = IsRewardedAdAvailable();
  if (isRewardedReady == available) return;
  // Updated before the raise, so a handler that leads back into this method sees the new value and
  // does not raise the event again.
  isRewardedReady = available;
  OnRewardedVideoAvailable.Raise(available);
}

// ---- pause and mute ----

// Only values above 0 are saved: an advert asked for while the game is already paused or muted
// must not make the pause or the silence permanent.
void AdManager::PauseAndMute() {
  // Time scale and volume are judged separately. With time scale 0 and volume 0.8, only the volume
  // is saved, and the later restore uses 0.8 together with the time scale already held in
  // oldTimeScale.
  const float timeScale = engine::Time::timeScale();
  if (timeScale > 0) oldTimeScale = timeScale;
  const float volume = engine::AudioListener::volume();
  if (volume > 0) oldVolume = volume;
  engine::Time::SetTimeScale(0);
  engine::AudioListener::SetVolume(0);
}

// The paths that end an advert set showing_ to false and then call this, before they request the
// next load.
void AdManager::RestoreTimeScaleAndVolume() {
  engine::Time::SetTimeScale(oldTimeScale);
  engine::AudioListener::SetVolume(oldVolume);
}

// ---- rewarded ----

void AdManager::ShowRewardedAd(const std::string& source, RewardedCallback rewardedCallback,
                               ClosedCallback closedCallback) {
  // Neither callback runs when the request is turned down here or just below, so a caller whose
  // flow depends on one has to check availability first.
  if (!IsRewardedAdAvailable()) return;
  if (showing_) {
    SdkLog(LogLevel::WARNING, "TandemAdManager: a rewarded advert for " + source + " was asked for while an advert is on screen; ignored");
    return;
  }
  PauseAndMute();
  // The flag, the source and the callbacks are in place before the network is asked to show, so an
  // event raised from inside that call finds them ready.
  showing_ = true;
  rewardedSource = source;
  curRewardedAdRewardedCallback = std::move(rewardedCallback);
  curRewardedAdClosedCallback = std::move(closedCallback);
  Analytics::LogAdWillDisplay(AdType::REWARDED, source, loadedRewardedNetwork);
  Network().ShowRewardedAd(GetRewardedAdUnitId());
}

void AdManager::OnRewardedAdLoadedEvent(const platform::AdInfo& info) {
  Line("adevent: OnRewardedAdLoadedEvent");
  CheckCurrentRewardedLoadStatus();
  loadedRewardedNetwork = NetworkOf(info);
}

void AdManager::OnRewardedAdLoadFailedEvent() {
  Line("adevent: OnRewardedAdLoadFailedEvent");
  // One wait at a time: a further failure while it is running adds no second retry.
  if (!rewardedRetry_.IsRunning()) rewardedRetry_ = StartRoutine(CoReloadRewardedAd());
  CheckCurrentRewardedLoadStatus();
}

engine::Co AdManager::CoReloadRewardedAd() {
  // Game time, unlike the realtime waits in this class: while an advert holds the time scale at 0,
  // the retry stands still too.
  co_await engine::WaitForSeconds{kRewardedReloadSeconds};
  LoadRewardedAd();
}

void AdManager::OnRewardedAdDisplayedEvent(const platform::AdInfo& info) {
  Line("adevent: OnRewardedAdDisplayedEvent");
  // The network name comes from the advert now on screen, whereas ShowRewardedAd could only report
  // the name kept from the last load.
  Analytics::LogAdStarted(AdType::REWARDED, rewardedSource, NetworkOf(info));
  CheckCurrentRewardedLoadStatus();
}

void AdManager::OnRewardedAdClickedEvent() {
  IncrementAttributionEvent("tn_click_rewarded", Analytics::settings.ClickRewardedEventsAndroid);
}

void AdManager::OnRewardedAdReceivedRewardEvent(const platform::AdReward& reward) {
  IncrementAttributionEvent("tn_watch_rewarded", Analytics::settings.WatchRewardedEventsAndroid);
  Analytics::LogAdDisplayed(AdType::REWARDED, rewardedSource);
  // Forgotten before the call, so a callback that asks for the next advert keeps its new one.
  std::exchange(curRewardedAdRewardedCallback, {})(true);
  Line("adevent: RewardedVideoAdRewardedEvent event received for " + std::to_string(reward.amount) + " " + reward.label);
  CheckCurrentRewardedLoadStatus();
}

// A display that fails reports false to the rewarded callback, then undoes the pause and mute and
// asks for another advert.
void AdManager::OnRewardedAdFailedToDisplayEvent() {
  std::exchange(curRewardedAdRewardedCallback, {})(false);
  showing_ = false;
  RestoreTimeScaleAndVolume();
  CheckCurrentRewardedLoadStatus();
  LoadRewardedAd();
}

void AdManager::OnRewardedAdHiddenEvent() {
  Line("adevent: OnRewardedVideoAdClosedEvent event received");
  // A callback that is still set means no reward has been reported, since
  // OnRewardedAdReceivedRewardEvent empties it. Closing then waits, so that a late reward still
  // comes first: hidden at 0 s, rewarded at 0.4 s, closed callback at 1 s.
  if (curRewardedAdRewardedCallback.IsSet()) {
    Line("adevent: delay coroutine started");
    StartRoutine(CoRewardedClosedAfterDelay());
  } else {
    Line("adevent: CloseAd called directly");
    RewardedClosed();
  }
  CheckCurrentRewardedLoadStatus();
}

engine::Co AdManager::CoRewardedClosedAfterDelay() {
  // Has to be real time: the time scale stays 0 until RewardedClosed restores it, so a wait in
  // game time would not end.
  co_await engine::WaitForSecondsRealtime{kRewardAfterCloseSeconds};
  RewardedClosed();
}

void AdManager::RewardedClosed() {
  showing_ = false;
  RestoreTimeScaleAndVolume();
  // Runs with showing_ cleared and the game restored, so the callback finds time and sound as they
  // were and is not turned away by showing_ if it asks for another advert.
  std::exchange(curRewardedAdClosedCallback, {})();
  LoadRewardedAd();
}

// ---- interstitial ----

void AdManager::ShowInterstitialAd(const std::string& source, ClosedCallback closedCallback) {
  if (!IsInterstitialAvailable()) return;
  if (showing_) {
    SdkLog(LogLevel::WARNING, "TandemAdManager: an interstitial for " + source + " was asked for while an advert is on screen; ignored");
    return;
  }
  // Kept because the network's displayed and hidden events do not carry the source, yet the
  // reports made from them need it.
  interstitialSource = source;
  PauseAndMute();
  showing_ = true;
  curInterstitialAdClosedCallback = std::move(closedCallback);
  Analytics::LogAdWillDisplay(AdType::INTERSTITIAL, source, loadedInterstitialNetwork);
  Network().ShowInterstitial(GetInterstitialAdUnitId());
}

void AdManager::OnInterstitialLoadedEvent(const platform::AdInfo& info) {
  loadedInterstitialNetwork = NetworkOf(info);
  Line("adevent: OnInterstitialLoadedEvent");
}

void AdManager::OnInterstitialLoadFailedEvent() {
  // The interval is read from the settings when a wait starts, so a changed value counts from the
  // next retry on. Failures during a wait start no second one.
  if (!interstitialRetry_.IsRunning())
    interstitialRetry_ = StartRoutine(CoReloadInterstitial(Analytics::settings.InterstitialReloadAttemptInterval));
}

engine::Co AdManager::CoReloadInterstitial(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  LoadInterstitial();
}

void AdManager::OnInterstitialDisplayedEvent(const platform::AdInfo& info) {
  Line("adevent: OnInterstitialDisplayedEvent");
  Analytics::LogAdStarted(AdType::INTERSTITIAL, interstitialSource, NetworkOf(info));
  // An interstitial counts as watched as soon as it is on screen, while a rewarded advert counts
  // when its reward arrives.
  IncrementAttributionEvent("tn_watch_inter", Analytics::settings.WatchInterstitialEventsAndroid);
}

void AdManager::OnInterstitialClickedEvent() {
  IncrementAttributionEvent("tn_click_inter", Analytics::settings.ClickInterstitialEventsAndroid);
}

void AdManager::OnInterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode) {
  showing_ = false;
  RestoreTimeScaleAndVolume();
  // The closed callback runs after a failed display as well, so a game flow that continues from it
  // is not left hanging.
  std::exchange(curInterstitialAdClosedCallback, {})();
  const EventParams params{{"reason", "errorCode: " + std::to_string(errorCode) + " adUnitId: " + adUnitId}};
  Analytics::LogEvent("interstitialFailedToShow", &params);
  LoadInterstitial();
}

void AdManager::OnInterstitialHiddenEvent() {
  Line("adevent: InterstitialAdClosedEvent event received");
  showing_ = false;
  RestoreTimeScaleAndVolume();
  // Reported before the callback runs, because a callback that shows another interstitial would
  // overwrite interstitialSource.
  Analytics::LogAdDisplayed(AdType::INTERSTITIAL, interstitialSource);
  std::exchange(curInterstitialAdClosedCallback, {})();
  LoadInterstitial();
}

// ---- counters ----

void AdManager::IncrementAttributionEvent(const std::string& key, const std::vector<AttributionTokenInfo>& list) {
  // The count is stored even when no row matches. A row matches on equality only: with rows at 5
  // and 10, a stored 4 becomes 5 and sends the first row's token, and the next call, at 6, sends
  // none. If two rows share a count, the earlier one is used.
  const int count = engine::PlayerPrefs::GetInt(key, 0) + 1;
  engine::PlayerPrefs::SetInt(key, count);
  auto row = std::find_if(list.begin(), list.end(), [count](const AttributionTokenInfo& r) { return r.count == count; });
  if (row != list.end()) Analytics::LogAttributionEvent(row->token);
}

// ---- banner and debugger ----

void AdManager::InitializeBanner(engine::Color bgColor, platform::BannerPosition bannerPos) {
  const std::string unit = GetBannerAdUnitId();
  // Without a configured unit the banner methods do nothing, so an app that has no banner can
  // still call them.
  if (unit.empty()) return;
  Network().CreateBanner(unit, bannerPos);
  Network().SetBannerBackgroundColor(unit, bgColor);
}

void AdManager::ShowBanner(const std::string& /*levelId*/) {
  const std::string unit = GetBannerAdUnitId();
  if (unit.empty()) return;
  // Logged under the fixed source "banner" on each call, before the network is asked to show it;
  // the level passed in plays no part.
  Analytics::LogAdDisplayed(AdType::BANNER, "banner");
  Network().ShowBanner(unit);
}

void AdManager::HideBanner() {
  const std::string unit = GetBannerAdUnitId();
  if (!unit.empty()) Network().HideBanner(unit);
}

void AdManager::ShowMediationDebugger() { Network().ShowMediationDebugger(); }

}  // namespace Tandem
