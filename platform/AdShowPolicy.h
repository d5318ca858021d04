#pragma once
// AdShowPolicy: what the test-advert network does with the next adverts it shows, as the driver's
// `ad POLICY` command and the configuration file write it:
//   watch            shown for the on-screen time, rewarded at its end, then hidden
//   close-early      hidden after the close-early time, never rewarded
//   late-reward S    hidden after the on-screen time, rewarded S seconds after that
//   fail             fails to display
//   none             the network has no adverts: loaded ones are withdrawn, loads get no fill
// Any of them may be followed by "click": the player taps the advert right after it appears.
// Interstitials follow the same policy without the reward.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct AdShowPolicy {
  enum class Kind { Watch, CloseEarly, LateReward, Fail, None };
  Kind kind = Kind::Watch;
  double lateRewardSeconds = 0;  // LateReward only
  bool click = false;

  // The words above, separated by single or repeated spaces; nothing for anything else.
  static std::optional<AdShowPolicy> Parse(std::string_view text);
  // What Parse accepts, for error messages.
  static constexpr const char* kAccepted =
      "watch, close-early, late-reward S (S seconds from 0 to 3600), fail or none, optionally followed by click";
  // The policy in the words Parse reads ("late-reward 0.5 click").
  std::string ToString() const;

  friend bool operator==(const AdShowPolicy&, const AdShowPolicy&) = default;
};

}  // namespace platform
