/*
 * Reads the SDK settings from JSON into a TandemSettings. Load fetches the file's bytes and hands
 * them to Parse, which starts from a default-constructed struct and overwrites it field by field
 * through a FieldReader. The helpers handle the fields that need more than one plain read:
 * durations, the collector address and the row lists. Bad input ends in an exception, so a caller
 * never receives half-filled settings.
 */
#include "sdk/analytics/TandemSettings.h"

#include <limits>

#include "engine/base/FieldReader.h"
#include "engine/base/HttpAddress.h"
#include "engine/base/FileBytes.h"

namespace Tandem {

namespace {

using engine::FieldReader;

// One day (24 * 60 * 60), the upper limit for every duration in the file.
constexpr double kMaxSeconds = 86400;

// Reads a duration between 0 and kMaxSeconds, or gives def when the field is absent.
float Seconds(FieldReader& in, const std::string& key, float def) {
  return static_cast<float>(in.Number(key, def, 0, kMaxSeconds));
}

// The collector's base address: the endpoint appends "/" and a key and sends there by HTTP.
std::string CollectorAddress(FieldReader& in, const std::string& key) {
  // An absent field and an empty one mean the same: no collector. Both skip the address check.
  std::string url = in.Text(key, "");
  if (url.empty()) return url;
  if (engine::IsHttpAddress(url)) return url;
  in.Fail(key, "must be an http:// or https:// address, or empty for no collector");
}

std::vector<AttributionTokenInfo> TokenRows(FieldReader& in, const std::string& key) {
  // An absent list gives no rows. Each row must have a count and a non-empty token; one bad row
  // refuses the whole document.
  std::vector<AttributionTokenInfo> rows;
  if (!in.Has(key)) return rows;
  in.Objects(key, [&](FieldReader& row, std::size_t) {
    AttributionTokenInfo info;
    // The range ends at the largest int, so the narrowing cast cannot change the number.
    info.count = static_cast<int>(row.Int("count", 0, std::numeric_limits<int>::max()));
    info.token = row.Text("token");
    if (info.token.empty()) row.Fail("token", "must not be empty");
    rows.push_back(std::move(info));
  });
  return rows;
}

std::vector<ABTestElement> ABTestRows(FieldReader& in) {
  std::vector<ABTestElement> rows;
  if (!in.Has("ABTestElements")) return rows;
  in.Objects("ABTestElements", [&](FieldReader& row, std::size_t) {
    ABTestElement element;
    // A fraction, not a number out of a hundred: a quarter is 0.25, and 25 is out of range.
    element.Percent = static_cast<float>(row.Number("Percent", 0, 1));
    element.Name = row.Text("Name");
    if (element.Name.empty()) row.Fail("Name", "must not be empty");
    element.GroupCount = static_cast<int>(row.Int("GroupCount", 1, 1000));
    rows.push_back(std::move(element));
  });
  return rows;
}

}  // namespace

// The match is exact, so "warning" is refused. On failure level keeps its old value.
bool ParseLogLevel(std::string_view text, LogLevel& level) {
  for (LogLevel candidate : {LogLevel::DEBUG, LogLevel::WARNING, LogLevel::ERROR, LogLevel::FATAL})
    if (text == ToString(candidate)) {
      level = candidate;
      return true;
    }
  return false;
}

TandemSettings TandemSettings::Load(const std::filesystem::path& file) {
  const engine::FileContents text = engine::ReadRegularFile(file, kMaxFileBytes);
  // A file that was not read whole is never parsed, since a cut-off document could only mislead.
  // The message gives the reader's own reason for refusing it, or "cannot be read" if there is
  // none.
  if (!text.whole)
    throw engine::FieldError(file.string(), "", (text.refused.empty() ? std::string("cannot be read") : text.refused) +
                                                    " (the SDK settings are required)");
  return Parse(text.bytes, file.string());
}

TandemSettings TandemSettings::Parse(std::string_view text, const std::string& origin) {
  nlohmann::json root = engine::ParseStrictJson(text, origin);
  FieldReader in(root, origin);
  TandemSettings s;
  // Passing the field's current value as the default keeps the initial values in one place, the
  // struct's declaration.
  s.ManualAdManagerInit = in.Bool("ManualAdManagerInit", s.ManualAdManagerInit);
  s.ConsentAnswerTimeout = Seconds(in, "ConsentAnswerTimeout", s.ConsentAnswerTimeout);
  s.InterstitialReloadAttemptInterval = Seconds(in, "InterstitialReloadAttemptInterval", s.InterstitialReloadAttemptInterval);
  s.AdNetworkAppAndroidID = in.Text("AdNetworkAppAndroidID", s.AdNetworkAppAndroidID);
  s.GameLogo = in.Text("GameLogo", s.GameLogo);
  s.GDPRBannerPosY = in.Float("GDPRBannerPosY", s.GDPRBannerPosY);
  s.GDPRBannerAnchorY = static_cast<float>(in.Number("GDPRBannerAnchorY", s.GDPRBannerAnchorY, 0, 1));
  s.GDPRTestEnabled = in.Bool("GDPRTestEnabled", s.GDPRTestEnabled);
  s.CustomBundleID = in.Text("CustomBundleID", s.CustomBundleID);
  s.PushInterval = Seconds(in, "PushInterval", s.PushInterval);
  // The Has test comes first so that an absent field keeps its default level; only a name that is
  // present and unknown fails.
  if (in.Has("LogLevel") && !ParseLogLevel(in.Text("LogLevel"), s.LogLevel))
    in.Fail("LogLevel", "must be \"DEBUG\", \"WARNING\", \"ERROR\" or \"FATAL\"");
  s.ABTestElements = ABTestRows(in);
  s.MediationSDKKey = in.Text("MediationSDKKey", s.MediationSDKKey);
  s.MediationInterstitialAdUnitAndroidId = in.Text("MediationInterstitialAdUnitAndroidId", "");
  s.MediationRewardedAdUnitAndroidId = in.Text("MediationRewardedAdUnitAndroidId", "");
  s.MediationBannerAdUnitAndroidId = in.Text("MediationBannerAdUnitAndroidId", "");
  s.AttributionAndroidToken = in.Text("AttributionAndroidToken", "");
  s.DeltaDNADevKey = in.Text("DeltaDNADevKey", "");
  s.DeltaDNALiveKey = in.Text("DeltaDNALiveKey", "");
  s.DeltaDNAAPIURL = CollectorAddress(in, "DeltaDNAAPIURL");
  s.ClickInterstitialEventsAndroid = TokenRows(in, "ClickInterstitialEventsAndroid");
  s.WatchInterstitialEventsAndroid = TokenRows(in, "WatchInterstitialEventsAndroid");
  s.ClickRewardedEventsAndroid = TokenRows(in, "ClickRewardedEventsAndroid");
  s.WatchRewardedEventsAndroid = TokenRows(in, "WatchRewardedEventsAndroid");
  s.LevelAchievedEventsAndroid = TokenRows(in, "LevelAchievedEventsAndroid");
  s.RetentionEventsAndroid = TokenRows(in, "RetentionEventsAndroid");
  // Must follow the last read, so a new setting has to be read above this line.
  in.Finish();
  return s;
}

}  // namespace Tandem
