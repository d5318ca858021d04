#pragma once
// TestAdNetwork: the advert mediation SDK of this machine. It starts, loads, fills, shows and
// rewards test adverts as its configuration (PlatformConfig, docs/platform-config.md) and the
// current show policy (AdShowPolicy) say, and reports every step to the journal as an "ad" line.
//
// Time and callbacks: the network is stepped by the frame loop through Update(unscaledNow), with
// the unscaled time of the frame. An operation that leads to a notice (initialised, loaded, load
// failed, displayed, clicked, reward, hidden, failed to display) only queues it, due its delay
// after the time of the latest Update; Update delivers the notices that are due and were queued
// before it began, in due order, through `callbacks`. So no notice ever arrives inside the call that
// caused it, and a notice queued by a callback waits at least for the next frame.
//
// Adverts: one per (format, ad unit). A load while one is outstanding, or while an advert of that
// unit is ready, is ignored, so repeated requests (every consent change restarts loading) can never
// multiply the answers. A shown advert is used up; the unit can load again at once. Only one
// advert is on screen at a time. Until initialisation has finished every load fails with
// kNotInitialized; without an SDK key initialisation is refused and never finishes.
//
// The SDK key is kept for the caller's inspection and never written to the journal. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "platform/AdShowPolicy.h"
#include "platform/Journal.h"
#include "platform/Mediation.h"
#include "platform/PlatformConfig.h"

namespace platform {

class TestAdNetwork final : public MediationSdk {
 public:
  static constexpr int kNotInitialized = -5;   // load failed: the SDK has not finished starting
  static constexpr int kAlreadyShowing = -23;  // failed to display: another advert is on screen
  static constexpr int kNotReady = -24;        // failed to display: the unit has no loaded advert

  struct Banner {
    BannerPosition position = BannerPosition::BottomCenter;
    std::optional<engine::Color> background;
    bool shown = false;
  };

  // `unscaledNow`: the frame loop's time when the network is made, the base of delays until the first Update.
  TestAdNetwork(TestAdNetworkConfig config, Journal& journal, double unscaledNow = 0);
  TestAdNetwork(const TestAdNetwork&) = delete;
  TestAdNetwork& operator=(const TestAdNetwork&) = delete;

  // The mediation SDK's operations.
  void SetSdkKey(const std::string& key) override;
  void InitializeSdk() override;
  void SetHasUserConsent(bool granted) override;
  void LoadRewardedAd(const std::string& adUnitId) override { Load(AdFormat::Rewarded, adUnitId); }
  bool IsRewardedAdReady(const std::string& adUnitId) const override { return IsReady(AdFormat::Rewarded, adUnitId); }
  void ShowRewardedAd(const std::string& adUnitId) override { Show(AdFormat::Rewarded, adUnitId); }
  void LoadInterstitial(const std::string& adUnitId) override { Load(AdFormat::Interstitial, adUnitId); }
  bool IsInterstitialReady(const std::string& adUnitId) const override { return IsReady(AdFormat::Interstitial, adUnitId); }
  void ShowInterstitial(const std::string& adUnitId) override { Show(AdFormat::Interstitial, adUnitId); }
  // The advert of that unit on screen, else its loaded one (rewarded before interstitial); none without.
  std::optional<AdInfo> GetAdInfo(const std::string& adUnitId) const override;
  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color colour) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  void ShowMediationDebugger() override;
  // A remote text variable of the configuration, or `defaultValue` when it has none.
  std::string GetVariable(const std::string& key, const std::string& defaultValue) const override;

  // The frame loop: delivers the notices that are due.
  void Update(double unscaledNow);

  // Controls of the stand-in (the driver's `ad POLICY`). Changing to `none` withdraws the loaded
  // adverts: each unit that had one answers a load failure on the next frame, as an expired advert
  // that could not be replaced would.
  void SetShowPolicy(const AdShowPolicy& policy);
  void SetConfig(TestAdNetworkConfig config);
  const TestAdNetworkConfig& config() const { return config_; }

  // Observations.
  const std::string& sdkKey() const { return sdkKey_; }
  bool IsInitialized() const { return initialized_; }
  std::optional<bool> userConsent() const { return userConsent_; }
  bool IsShowing() const override { return showing_.has_value(); }
  bool IsLoading(AdFormat format, const std::string& adUnitId) const;
  const std::map<std::string, Banner>& banners() const { return banners_; }
  int debuggerShows() const { return debuggerShows_; }
  std::size_t QueuedNotices() const { return notices_.size(); }

 private:
  struct Unit {
    bool loading = false;
    std::optional<AdInfo> ready;
  };
  struct Notice {
    double due;
    std::uint64_t order;  // ties in due time keep the order of queuing
    std::uint64_t step;   // the Update count when queued: delivered only by a later Update
    std::function<void()> deliver;
  };
  using Key = std::pair<AdFormat, std::string>;

  void Load(AdFormat format, const std::string& adUnitId);
  bool IsReady(AdFormat format, const std::string& adUnitId) const;
  void Show(AdFormat format, const std::string& adUnitId);
  void AnswerLoad(AdFormat format, const std::string& adUnitId);
  void QueueShow(const AdInfo& info);
  void FailDisplay(const AdInfo& info, int errorCode, bool endsShow);
  void WithdrawLoaded();
  void Post(double delay, std::function<void()> deliver);
  void Note(const char* event, const AdInfo& info, Journal::Line extra = Journal::Line::object()) const;
  void NoteBanner(const std::string& adUnitId, const char* action, Journal::Line extra = Journal::Line::object()) const;
  Banner* FindBanner(const std::string& adUnitId, const char* action);

  TestAdNetworkConfig config_;
  Journal& journal_;
  std::string sdkKey_;
  bool initRequested_ = false;
  bool initialized_ = false;
  std::optional<bool> userConsent_;
  std::map<Key, Unit> units_;
  std::optional<AdInfo> showing_;
  std::map<std::string, Banner> banners_;
  int debuggerShows_ = 0;
  std::vector<Notice> notices_;
  double now_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t queued_ = 0;
};

}  // namespace platform
