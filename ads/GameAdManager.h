#pragma once
// GameAdManager: the game's single door to rewarded adverts. Every rewarded advert is asked for
// through DisplayRewarded with the name of the source that asks; the advert is shown only when the
// SDK's advert manager has one ready, otherwise the request is dropped and no callback ever comes.
// The callers act only on a reward callback with true.
//
// The component holds the game's two ad units (configuration: 16 lower-case hexadecimal digits,
// checked when it is created; an invalid one is refused with an error line and means no advert of
// that kind). Each time it is enabled it registers its providers with the advert manager,
// interstitial first. The providers hold copies of the unit ids, so they keep answering after the
// component is gone. DisplayRewarded works whether or not the component exists.
#include <string>
#include <string_view>

#include "engine/base/OwnedCallback.h"
#include "engine/scene/Component.h"

class GameAdManager : public engine::Component {
 public:
  using RewardedCallback = engine::OwnedCallback<bool>;
  using ClosedCallback = engine::OwnedCallback<>;

  // Set in the scene (game.json).
  std::string rewardedAdUnitId;
  std::string interstitialAdUnitId;

  // Shows a rewarded advert for `source` if one is ready; the callbacks go to the advert manager
  // unchanged. A callback whose owner is gone by then is skipped.
  static void DisplayRewarded(const std::string& source, RewardedCallback rewardedCallback, ClosedCallback closedCallback = {});

  std::string RewardedCustomAdUnitDelegate() const { return rewardedAdUnitId; }
  std::string InterstitialAdUnitDelegate() const { return interstitialAdUnitId; }

  // 16 characters, each 0-9 or a-f.
  static bool IsAdUnitId(std::string_view text);

 protected:
  void Awake() override;
  void OnEnable() override;
};
