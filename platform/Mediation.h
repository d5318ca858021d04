#pragma once
// The advert mediation SDK that the SDK's advert manager talks to: its vocabulary (advert formats,
// the configuration delivered when the SDK has started, what a loaded advert says about itself, a
// reward, banner positions, the callbacks a listener subscribes to) and the operations it offers
// (MediationSdk). The advert manager knows no more of the platform than this.
#include <functional>
#include <optional>
#include <string>

#include "engine/base/Math.h"

namespace platform {

enum class AdFormat { Rewarded, Interstitial, Banner };
const char* ToString(AdFormat format);  // "rewarded", "interstitial", "banner"

// Whether the player must be asked for consent, as the SDK learnt it at start-up.
enum class ConsentDialogState { NotDetermined, Applies, DoesNotApply };
const char* ToString(ConsentDialogState state);  // "not-determined", "applies", "does-not-apply"
std::optional<ConsentDialogState> ParseConsentDialogState(const std::string& text);

struct SdkConfiguration {
  ConsentDialogState consentDialogState = ConsentDialogState::NotDetermined;
};

struct AdInfo {
  std::string adUnitId;
  AdFormat format = AdFormat::Rewarded;
  std::optional<std::string> networkName;  // none: the advert does not say where it came from
};

struct AdReward {
  int amount = 0;
  std::string label;
};

enum class BannerPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight };
const char* ToString(BannerPosition position);  // the enumerator's name

// One slot per notice; an empty slot drops its notices. Called on the main thread, from the
// network's Update, never from inside the call that caused them.
struct MediationCallbacks {
  using Ad = std::function<void(const std::string& adUnitId, const AdInfo& info)>;
  using Failed = std::function<void(const std::string& adUnitId, int errorCode)>;
  using DisplayFailed = std::function<void(const std::string& adUnitId, int errorCode, const AdInfo& info)>;

  std::function<void(const SdkConfiguration&)> sdkInitialized;
  Ad rewardedLoaded;
  Failed rewardedLoadFailed;
  Ad rewardedDisplayed;
  Ad rewardedClicked;
  Ad rewardedHidden;
  DisplayFailed rewardedFailedToDisplay;
  std::function<void(const std::string& adUnitId, const AdReward& reward, const AdInfo& info)> rewardedReceivedReward;
  Ad interstitialLoaded;
  Failed interstitialLoadFailed;
  Ad interstitialDisplayed;
  Ad interstitialClicked;
  Ad interstitialHidden;
  DisplayFailed interstitialFailedToDisplay;
};

// The mediation SDK's operations (TestAdNetwork is this machine's). Notices come through
// `callbacks`, on the main thread, never inside the call that caused them. Main thread only.
class MediationSdk {
 public:
  virtual ~MediationSdk() = default;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  virtual void SetHasUserConsent(bool granted) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;
  // The advert of that unit on screen, else its loaded one; none without.
  virtual std::optional<AdInfo> GetAdInfo(const std::string& adUnitId) const = 0;
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color colour) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void ShowMediationDebugger() = 0;
  // A remote text variable, or `defaultValue` when there is none.
  virtual std::string GetVariable(const std::string& key, const std::string& defaultValue) const = 0;
  // An advert covers the app (as another activity would on a phone).
  virtual bool IsShowing() const = 0;

  MediationCallbacks callbacks;

  // The mediation SDK of the running app (the newest live phone's); std::logic_error when none.
  static MediationSdk& Current();
  static bool HasCurrent();
};

}  // namespace platform
