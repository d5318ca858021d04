#pragma once
// PlatformConfig: how the stand-ins behave, read from one JSON file (docs/platform-config.md): the
// test-advert network (start-up, fill and delays per ad unit, network names, show policy, reward,
// remote variables) and the attribution record. An absent file means the defaults below; a present
// one is read strictly (engine::FieldReader): a wrong, out-of-range or unknown field throws
// engine::FieldError naming the file and the field.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AdShowPolicy.h"
#include "platform/AttributionRecord.h"
#include "platform/Mediation.h"

namespace platform {

// A delay in seconds of unscaled time; none: the thing never happens.
using Delay = std::optional<double>;

struct AdUnitBehaviour {
  bool fill = true;           // a load gets an advert
  int errorCode = 204;        // the load-failed code when it does not
  Delay loadDelay = 1.0;      // from the load request to its answer
  std::optional<std::string> network = std::string("TestNetwork");  // none: the advert names no network

  friend bool operator==(const AdUnitBehaviour&, const AdUnitBehaviour&) = default;
};

struct TestAdNetworkConfig {
  ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
  Delay initDelay = 0.5;          // from initialisation to the initialised notice
  AdShowPolicy show;              // watch
  double onScreenSeconds = 5;     // from display to the end of the advert
  double closeEarlySeconds = 2;   // from display to the player closing it under close-early
  AdReward reward{1, "reward"};
  int displayErrorCode = -4205;   // the failed-to-display code under the fail policy
  AdUnitBehaviour defaultUnit;    // for every unit not listed in `units`
  std::map<std::string, AdUnitBehaviour> units;
  std::map<std::string, std::string> variables;  // remote text variables

  const AdUnitBehaviour& Unit(const std::string& adUnitId) const;
};

struct AttributionConfig {
  // none: the attribution callback never comes.
  std::optional<AttributionRecord> record = AttributionRecord{
      "5a1f3c9e0b7d4e2f8a6c1b3d5e7f9a0c", "Organic", "", "", "", "", "Organic", "tobin0"};
  double delaySeconds = 1;  // from start (online) to the callback
};

struct PlatformConfig {
  // The file is read only as a regular file of at most this size.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

  TestAdNetworkConfig ads;
  AttributionConfig attribution;

  // Defaults when the file does not exist; throws engine::FieldError when it cannot be read or is wrong.
  static PlatformConfig Load(const std::filesystem::path& file);
  static PlatformConfig Parse(std::string_view text, const std::string& origin);
};

}  // namespace platform
