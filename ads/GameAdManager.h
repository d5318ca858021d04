#pragma once
// The game's single door to rewarded adverts. DisplayRewarded shows an advert for the source only
// when the advert manager has one ready; otherwise the request is dropped and no callback ever comes.
#include <functional>
#include <string>

#include "engine/scene/Component.h"

// What the SDK's advert manager offers the gateway.
class RewardedAdProvider {
 public:
  virtual ~RewardedAdProvider() = default;
  virtual bool IsRewardedAdAvailable() = 0;
  virtual void ShowRewardedAd(const std::string& source, std::function<void(bool)> rewardedCallback,
                              std::function<void()> closedCallback) = 0;
};

class GameAdManager : public engine::Component {
 public:
  static void DisplayRewarded(const std::string& source, std::function<void(bool)> rewardedCallback,
                              std::function<void()> closedCallback);
  // The advert manager registers itself here when it starts (none: no advert is ever ready).
  static void SetProvider(RewardedAdProvider* provider);

 private:
  // Defined with its reset in the source file, so whatever uses it also links the reset.
  static RewardedAdProvider* provider_;
};
