#pragma once
// The vocabulary of the advert mediation SDK that the SDK's advert manager talks to: advert
// formats, the configuration delivered when the SDK has started, what a loaded advert says about
// itself, a reward, banner positions and the callbacks a listener subscribes to.
#include <functional>
#include <optional>
#include <string>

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

}  // namespace platform
