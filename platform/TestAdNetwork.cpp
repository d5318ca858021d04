/*
 * Plays an advert network in memory: requests are journalled at once, while their answers come
 * later as queued notices. Post queues a notice, and Update runs those that are due, which changes
 * the state and calls the listener's slots. Load and AnswerLoad take a unit from loading to ready;
 * Show uses the advert up and fills showing_, which the hide or display-failure notice empties
 * again. Banners are simpler: their calls take effect immediately and queue nothing.
 */
#include "platform/TestAdNetwork.h"

#include <algorithm>
#include <tuple>

namespace platform {

namespace {

using Line = Journal::Line;

template <class Slot, class... Args>
void Call(const Slot& slot, Args&&... args) {
  // Invoking an empty std::function throws, so a notice without a subscriber is dropped here.
  if (slot) slot(std::forward<Args>(args)...);
}

Line NetworkField(const AdInfo& info) {
  return info.networkName ? Line(*info.networkName) : Line(nullptr);
}

}  // namespace

TestAdNetwork::TestAdNetwork(TestAdNetworkConfig config, Journal& journal, double unscaledNow)
    : config_(std::move(config)), journal_(journal), now_(unscaledNow) {}

void TestAdNetwork::Note(const char* event, const AdInfo& info, Line extra) const {
  Line fields{{"e", event}, {"format", ToString(info.format)}, {"unit", info.adUnitId}};
  for (const auto& [key, value] : extra.items()) fields[key] = value;
  journal_.Note("ad", fields);
}

void TestAdNetwork::Post(double delay, std::function<void()> deliver) {
  // Delays count from the last Update, not from the moment of the call: 0.5 asked for after an
  // Update at 10.0 is due at 10.5. The running number settles the order of equal times, and steps_
  // records the step in which the notice was queued.
  notices_.push_back({now_ + delay, queued_++, steps_, std::move(deliver)});
}

void TestAdNetwork::Update(double unscaledNow) {
  now_ = unscaledNow;
  const std::uint64_t step = ++steps_;
  for (;;) {
    auto due = notices_.end();
    for (auto it = notices_.begin(); it != notices_.end(); ++it) {
      // A notice queued during this Update carries the current step number and waits for the next
      // Update, even with delay 0. Without this, a callback that keeps queueing another notice
      // would never let the loop end.
      if (it->step >= step || it->due > unscaledNow) continue;
      if (due == notices_.end() || std::tie(it->due, it->order) < std::tie(due->due, due->order)) due = it;
    }
    if (due == notices_.end()) return;
    // Out of the queue before it runs: the callback may queue more.
    std::function<void()> deliver = std::move(due->deliver);
    notices_.erase(due);
    deliver();
  }
}

void TestAdNetwork::SetSdkKey(const std::string& key) {
  sdkKey_ = key;
  journal_.Note("ad", Line{{"e", "sdk-key"}, {"set", !key.empty()}});
}

void TestAdNetwork::InitializeSdk() {
  if (initRequested_) {
    journal_.Note("ad", Line{{"e", "init"}, {"ignored", "already started"}});
    return;
  }
  if (sdkKey_.empty()) {
    journal_.Note("ad", Line{{"e", "init"}, {"error", "no SDK key was set"}});
    return;
  }
  // Set at the request and not at the notice, so a second call during the delay is ignored too. If
  // the delay is "never", initialized_ stays false and loads go on failing.
  initRequested_ = true;
  journal_.Note("ad", Line{{"e", "init"}});
  if (!config_.initDelay) return;
  Post(*config_.initDelay, [this] {
    initialized_ = true;
    SdkConfiguration configuration{config_.consentDialogState};
    journal_.Note("ad", Line{{"e", "initialized"}, {"consentDialog", ToString(configuration.consentDialogState)}});
    Call(callbacks.sdkInitialized, configuration);
  });
}

void TestAdNetwork::SetHasUserConsent(bool granted) {
  userConsent_ = granted;
  journal_.Note("ad", Line{{"e", "consent"}, {"granted", granted}});
}

bool TestAdNetwork::IsReady(AdFormat format, const std::string& adUnitId) const {
  auto it = units_.find({format, adUnitId});
  return it != units_.end() && it->second.ready.has_value();
}

bool TestAdNetwork::IsLoading(AdFormat format, const std::string& adUnitId) const {
  auto it = units_.find({format, adUnitId});
  return it != units_.end() && it->second.loading;
}

void TestAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
  const AdInfo bare{adUnitId, format, std::nullopt};
  Unit& unit = units_[{format, adUnitId}];
  // A unit holds one advert per format: while a load is outstanding or an advert is waiting, a
  // further load is journalled and brings no callback of its own.
  if (unit.loading || unit.ready) {
    Note("load", bare, Line{{"ignored", unit.loading ? "a load is outstanding" : "an advert is loaded"}});
    return;
  }
  unit.loading = true;
  Note("load", bare);
  if (!initialized_) {
    // The failure is settled at the time of the call: an SDK that finishes starting before this
    // notice runs does not rescue the load.
    Post(0, [this, format, adUnitId] {
      units_[{format, adUnitId}].loading = false;
      const AdInfo info{adUnitId, format, std::nullopt};
      Note("load-failed", info, Line{{"code", kNotInitialized}});
      const auto& failed = format == AdFormat::Rewarded ? callbacks.rewardedLoadFailed : callbacks.interstitialLoadFailed;
      Call(failed, adUnitId, kNotInitialized);
    });
    return;
  }
  // "never": the load stays outstanding for good, and the unit takes no other.
  if (Delay delay = config_.Unit(adUnitId).loadDelay)
    Post(*delay, [this, format, adUnitId] { AnswerLoad(format, adUnitId); });
}

// Fill is decided when the answer comes, so a policy or configuration change reaches loads in flight.
void TestAdNetwork::AnswerLoad(AdFormat format, const std::string& adUnitId) {
  Unit& unit = units_[{format, adUnitId}];
  unit.loading = false;
  const AdUnitBehaviour& behaviour = config_.Unit(adUnitId);
  const bool rewarded = format == AdFormat::Rewarded;
  if (!behaviour.fill || config_.show.kind == AdShowPolicy::Kind::None) {
    Note("load-failed", AdInfo{adUnitId, format, std::nullopt}, Line{{"code", behaviour.errorCode}});
    Call(rewarded ? callbacks.rewardedLoadFailed : callbacks.interstitialLoadFailed, adUnitId, behaviour.errorCode);
    return;
  }
  unit.ready = AdInfo{adUnitId, format, behaviour.network};
  // A copy, because the loaded callback may call Show, which empties unit.ready while info is
  // still in use.
  const AdInfo info = *unit.ready;
  Note("ready", info, Line{{"network", NetworkField(info)}});
  Call(rewarded ? callbacks.rewardedLoaded : callbacks.interstitialLoaded, adUnitId, info);
}

void TestAdNetwork::Show(AdFormat format, const std::string& adUnitId) {
  auto it = units_.find({format, adUnitId});
  const bool ready = it != units_.end() && it->second.ready;
  const AdInfo info = ready ? *it->second.ready : AdInfo{adUnitId, format, std::nullopt};
  Note("show", info, Line{{"policy", config_.show.ToString()}});
  // Readiness is checked first: showing the unit that is on screen gives kNotReady, or
  // kAlreadyShowing if another advert has been loaded for it since. Neither failure disturbs the
  // show in progress.
  if (!ready) return FailDisplay(info, kNotReady, false);
  if (showing_) return FailDisplay(info, kAlreadyShowing, false);
  it->second.ready.reset();  // used up, whatever happens on screen
  showing_ = info;
  QueueShow(info);
}

void TestAdNetwork::FailDisplay(const AdInfo& info, int errorCode, bool endsShow) {
  Post(0, [this, info, errorCode, endsShow] {
    // True just for a show that had taken the screen; clearing showing_ for a refused one would
    // free the screen under another advert.
    if (endsShow) showing_.reset();
    Note("display-failed", info, Line{{"code", errorCode}});
    const auto& failed =
        info.format == AdFormat::Rewarded ? callbacks.rewardedFailedToDisplay : callbacks.interstitialFailedToDisplay;
    Call(failed, info.adUnitId, errorCode, info);
  });
}

void TestAdNetwork::QueueShow(const AdInfo& info) {
  // Policy, times and reward are fixed here, so a later configuration change does not reach a show
  // already queued.
  const AdShowPolicy policy = config_.show;
  if (policy.kind == AdShowPolicy::Kind::Fail || policy.kind == AdShowPolicy::Kind::None)
    return FailDisplay(info, config_.displayErrorCode, true);

  const bool rewarded = info.format == AdFormat::Rewarded;
  const MediationCallbacks::Ad& displayed = rewarded ? callbacks.rewardedDisplayed : callbacks.interstitialDisplayed;
  const MediationCallbacks::Ad& clicked = rewarded ? callbacks.rewardedClicked : callbacks.interstitialClicked;
  const MediationCallbacks::Ad& hidden = rewarded ? callbacks.rewardedHidden : callbacks.interstitialHidden;
  // Captures the slot by reference and not the function in it, so whatever is subscribed at
  // delivery gets called.
  Post(0, [this, info, &displayed] {
    Note("displayed", info, Line{{"network", NetworkField(info)}});
    Call(displayed, info.adUnitId, info);
  });
  if (policy.click)
    Post(0, [this, info, &clicked] {
      Note("click", info);
      Call(clicked, info.adUnitId, info);
    });

  const double onScreen = config_.onScreenSeconds;
  const bool closesEarly = policy.kind == AdShowPolicy::Kind::CloseEarly;
  const double hideAt = closesEarly ? config_.closeEarlySeconds : onScreen;
  // With the default times, reward and hide both fall at 5 seconds. A late reward of 3 seconds
  // comes at 8, after the hide at 5 has freed the screen; close-early hides at 2 and queues no
  // reward.
  const double rewardAt = policy.kind == AdShowPolicy::Kind::LateReward ? onScreen + policy.lateRewardSeconds : onScreen;
  const AdReward reward = config_.reward;
  auto queueReward = [&] {
    Post(rewardAt, [this, info, reward] {
      Note("reward", info, Line{{"amount", reward.amount}, {"label", reward.label}});
      Call(callbacks.rewardedReceivedReward, info.adUnitId, reward, info);
    });
  };
  // The reward is queued first, so at equal times it arrives before the advert is hidden.
  if (rewarded && !closesEarly) queueReward();
  Post(hideAt, [this, info, &hidden] {
    // Cleared before the callback, so that a listener can start the next show from inside it.
    showing_.reset();
    Note("hide", info);
    Call(hidden, info.adUnitId, info);
  });
}

std::optional<AdInfo> TestAdNetwork::GetAdInfo(const std::string& adUnitId) const {
  // The advert on screen takes precedence over one loaded meanwhile for the same unit; among
  // loaded ones, rewarded comes before interstitial.
  if (showing_ && showing_->adUnitId == adUnitId) return showing_;
  for (AdFormat format : {AdFormat::Rewarded, AdFormat::Interstitial}) {
    auto it = units_.find({format, adUnitId});
    if (it != units_.end() && it->second.ready) return it->second.ready;
  }
  return std::nullopt;
}

void TestAdNetwork::NoteBanner(const std::string& adUnitId, const char* action, Line extra) const {
  Line fields{{"e", "banner"}, {"unit", adUnitId}, {"do", action}};
  for (const auto& [key, value] : extra.items()) fields[key] = value;
  journal_.Note("ad", fields);
}

TestAdNetwork::Banner* TestAdNetwork::FindBanner(const std::string& adUnitId, const char* action) {
  auto it = banners_.find(adUnitId);
  if (it != banners_.end()) return &it->second;
  NoteBanner(adUnitId, action, Line{{"error", "no banner was created for this unit"}});
  return nullptr;
}

void TestAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  // A second create for the same unit replaces the banner: its colour is dropped and it stays
  // hidden until ShowBanner.
  banners_[adUnitId] = Banner{position, std::nullopt, false};
  NoteBanner(adUnitId, "create", Line{{"position", ToString(position)}});
}

void TestAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, engine::Color colour) {
  if (Banner* banner = FindBanner(adUnitId, "colour")) {
    banner->background = colour;
    NoteBanner(adUnitId, "colour", Line{{"rgba", {colour.r, colour.g, colour.b, colour.a}}});
  }
}

void TestAdNetwork::ShowBanner(const std::string& adUnitId) {
  if (Banner* banner = FindBanner(adUnitId, "show")) {
    banner->shown = true;
    NoteBanner(adUnitId, "show");
  }
}

void TestAdNetwork::HideBanner(const std::string& adUnitId) {
  if (Banner* banner = FindBanner(adUnitId, "hide")) {
    banner->shown = false;
    NoteBanner(adUnitId, "hide");
  }
}

void TestAdNetwork::ShowMediationDebugger() {
  ++debuggerShows_;
  journal_.Note("ad", Line{{"e", "debugger"}});
}

std::string TestAdNetwork::GetVariable(const std::string& key, const std::string& defaultValue) const {
  auto it = config_.variables.find(key);
  return it == config_.variables.end() ? defaultValue : it->second;
}

void TestAdNetwork::SetShowPolicy(const AdShowPolicy& policy) {
  // Worked out before the old policy is overwritten. Just the change into None withdraws adverts,
  // so setting None again does nothing more than journal it.
  const bool becomesEmpty = policy.kind == AdShowPolicy::Kind::None && config_.show.kind != AdShowPolicy::Kind::None;
  config_.show = policy;
  journal_.Note("ad", Line{{"e", "policy"}, {"policy", policy.ToString()}});
  if (becomesEmpty) WithdrawLoaded();
}

void TestAdNetwork::SetConfig(TestAdNetworkConfig config) {
  const AdShowPolicy policy = config.show;
  // Keeps the old policy through the swap, so that SetShowPolicy can still see a change into None
  // and withdraw what is loaded.
  config.show = config_.show;
  config_ = std::move(config);
  SetShowPolicy(policy);
}

void TestAdNetwork::WithdrawLoaded() {
  for (auto& [key, unit] : units_) {
    if (!unit.ready) continue;
    Note("withdrawn", *unit.ready);
    unit.ready.reset();
    // Back to loading, which blocks a new Load until AnswerLoad runs. Under None that reports a
    // failed load, but if the policy changes before the next Update, the unit can become ready
    // again.
    unit.loading = true;
    Post(0, [this, format = key.first, id = key.second] { AnswerLoad(format, id); });  // clang 14 cannot capture a binding
  }
}

}  // namespace platform
