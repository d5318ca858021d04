#pragma once
// TandemSettings: the SDK's settings, every SDK part reads them. They come from one JSON file,
// assets/TandemSettings.json (the content asset "TandemSettings"), loaded by Analytics::Init.
//
// Each field below has the value a new settings asset gets; the file may leave any field out and
// it keeps that value. The file is read strictly (engine::FieldReader): a malformed document, a
// field of the wrong kind or outside its range, or a field this struct does not have is refused
// with an engine::FieldError naming the file, the field and what is accepted, so the app does not
// start on settings it would misread. A missing file is refused the same way: nothing of the SDK
// works without its settings.
//
// Secrets: MediationSDKKey and the collector keys are configuration, but the SDK never writes the
// mediation key, nor the collector address with its key, to any log; error messages about those
// fields name the field, never its value.
//
// File format: docs/tandem-settings.md.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/abtest/ABTestElement.h"
#include "sdk/analytics/AttributionTokenInfo.h"
#include "sdk/analytics/LogLevel.h"

namespace Tandem {

struct TandemSettings {
  bool ManualAdManagerInit = false;
  // How long the advert manager waits for the advert network to say whether consent applies
  // before it takes consent to apply (seconds of unscaled time from the network's start request).
  float ConsentAnswerTimeout = 10.0f;
  float InterstitialReloadAttemptInterval = 5.0f;  // seconds
  std::string AdNetworkAppAndroidID;
  std::string GameLogo;  // a picture of the built-in files (a path under assets/); empty: none
  float GDPRBannerPosY = 0.0f;
  float GDPRBannerAnchorY = 0.8f;
  bool GDPRTestEnabled = false;
  std::string CustomBundleID;
  float PushInterval = 3.0f;  // seconds
  Tandem::LogLevel LogLevel = Tandem::LogLevel::WARNING;
  std::vector<ABTestElement> ABTestElements;
  std::string MediationSDKKey;
  std::string MediationInterstitialAdUnitAndroidId;
  std::string MediationRewardedAdUnitAndroidId;
  std::string MediationBannerAdUnitAndroidId;
  std::string AttributionAndroidToken;
  std::string DeltaDNADevKey;
  std::string DeltaDNALiveKey;
  std::string DeltaDNAAPIURL;  // the collector's base address; empty: no collector endpoint
  std::vector<AttributionTokenInfo> ClickInterstitialEventsAndroid;
  std::vector<AttributionTokenInfo> WatchInterstitialEventsAndroid;
  std::vector<AttributionTokenInfo> ClickRewardedEventsAndroid;
  std::vector<AttributionTokenInfo> WatchRewardedEventsAndroid;
  std::vector<AttributionTokenInfo> LevelAchievedEventsAndroid;
  std::vector<AttributionTokenInfo> RetentionEventsAndroid;

  // The file's name in the built-in files folder.
  static constexpr const char* kFileName = "TandemSettings.json";

  // Throws engine::FieldError (the start-up edge turns it into a message) when the file is
  // missing, unreadable or wrong.
  // The file is read only as a regular file of at most this size.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
  static TandemSettings Load(const std::filesystem::path& file);
  static TandemSettings Parse(std::string_view text, const std::string& origin);

  bool operator==(const TandemSettings&) const = default;
};

// "DEBUG", "WARNING", "ERROR" or "FATAL" to the level; false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& level);

}  // namespace Tandem
