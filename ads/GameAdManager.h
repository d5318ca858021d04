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
//
// One rewarded advert at a time from the game's side: a reward may come long after its advert has
// closed (the network pays late), and the advert manager keeps the callback only until the next
// show, so a second show while the first reward is outstanding would pay once for two adverts.
// From a show until its reward callback (true or false) the request is unresolved: another ask is
// refused with a log line, and the asker's face takes no tap. The asker says how to tell that it
// still waits (`Asker::stillWanted`: in the state it asked in); a reward that finds it moved on is
// dropped with a log line, and an unresolved request whose asker moved on is given up, so the next
// ask is shown. The asker's panel takes no tap from the show until the game resumes: in the paused
// second after an advert closed without its reward the reward may still come, and a tap there
// would move the panel on under it.
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/OwnedCallback.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class GameAdManager : public engine::Component {
 public:
  using RewardedCallback = engine::OwnedCallback<bool>;
  using ClosedCallback = engine::OwnedCallback<>;

  // What asks for a rewarded advert.
  struct Asker {
    // Still in the state it asked in; unset: for as long as the callback's owner lives.
    std::function<bool()> stillWanted;
    // Takes no tap from the show until the game resumes after the advert.
    engine::GameObject* panel = nullptr;
    // Takes no tap from the show until the request is resolved or given up.
    engine::GameObject* face = nullptr;
  };

  // Set in the scene (game.json).
  std::string rewardedAdUnitId;
  std::string interstitialAdUnitId;

  // Shows a rewarded advert for `source` if one is ready and no other is unresolved; the callbacks
  // reach the caller through the advert manager (the reward only while the asker still wants it).
  // A callback whose owner is gone by then is skipped. Returns whether it was shown.
  static bool DisplayRewarded(const std::string& source, RewardedCallback rewardedCallback, ClosedCallback closedCallback = {});
  static bool DisplayRewarded(const std::string& source, Asker asker, RewardedCallback rewardedCallback,
                              ClosedCallback closedCallback = {});
  // A request shown for `source` (any source when empty) is unresolved and its asker still waits.
  static bool IsRewardedPending(const std::string& source = {});
  // Adds taps to withhold to the unresolved request for `source` (an asker that asks through a
  // channel: the screen knows the panel, the stage flow asks).
  static void Withhold(const std::string& source, engine::GameObject* panel, engine::GameObject* face);
  static void ResetStatics();

  std::string RewardedCustomAdUnitDelegate() const { return rewardedAdUnitId; }
  std::string InterstitialAdUnitDelegate() const { return interstitialAdUnitId; }

  // 16 characters, each 0-9 or a-f.
  static bool IsAdUnitId(std::string_view text);

 protected:
  void Awake() override;
  void OnEnable() override;
  // Gives up an unresolved request as soon as its asker has moved on, so its face takes taps again.
  void Update() override;
};
