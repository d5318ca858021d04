/*
 * Turns advert formats, consent states and banner positions into their text names, and a consent
 * name back into its state.
 */
#include "platform/Mediation.h"

#include <array>

namespace platform {

namespace {
// Indexed by the enumerator's value, so the order must follow ConsentDialogState. ToString and the
// parser share this table: "applies" is found at index 1 and becomes Applies.
constexpr std::array<const char*, 3> kConsentStates = {"not-determined", "applies", "does-not-apply"};
}  // namespace

const char* ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Banner: return "banner";
  }
  return "?";
}

const char* ToString(ConsentDialogState state) { return kConsentStates[static_cast<std::size_t>(state)]; }

std::optional<ConsentDialogState> ParseConsentDialogState(const std::string& text) {
  for (std::size_t i = 0; i < kConsentStates.size(); ++i)
    if (text == kConsentStates[i]) return static_cast<ConsentDialogState>(i);
  return std::nullopt;
}

const char* ToString(BannerPosition position) {
  constexpr std::array<const char*, 9> names = {"TopLeft",     "TopCenter",  "TopRight",   "Centered",   "CenterLeft",
                                                "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};
  // The names stand in enumerator order: BottomLeft has the value 6 and picks names[6].
  return names[static_cast<std::size_t>(position)];
}

}  // namespace platform
