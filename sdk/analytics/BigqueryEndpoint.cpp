#include "sdk/analytics/BigqueryEndpoint.h"

#include <algorithm>
#include <chrono>

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/AnalyticsConsent.h"
#include "sdk/analytics/AnalyticsReservedFields.h"
#include "sdk/analytics/SdkLog.h"

namespace Tandem {

EventParams BigqueryEndpoint::defaultParameters;
bool BigqueryEndpoint::defaultParametersBuilt = false;
int BigqueryEndpoint::androidVersion = -1;

namespace {

const bool kStaticsRegistered = engine::StaticState::Register("Tandem::BigqueryEndpoint", &BigqueryEndpoint::ResetStatics);

std::string Key(std::string_view key) { return std::string(key); }

// The first whole number in a system's name ("iOS 17.2" gives 17), or 0 when it has none.
int MajorVersionOf(const std::string& operatingSystem) {
  const auto digit = std::find_if(operatingSystem.begin(), operatingSystem.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  int major = 0;
  for (auto it = digit; it != operatingSystem.end() && *it >= '0' && *it <= '9' && major < 100000; ++it)
    major = major * 10 + (*it - '0');
  return major;
}

}  // namespace

BigqueryEndpoint::BigqueryEndpoint() : analyticsClass(engine::Application::persistentDataPath()) {}

void BigqueryEndpoint::ResetStatics() {
  defaultParameters = EventParams();
  defaultParametersBuilt = false;
  androidVersion = -1;
}

const std::map<StandardEventType, std::string>& BigqueryEndpoint::standardEventMapping() {
  static const std::map<StandardEventType, std::string> mapping = {
      {StandardEventType::Install, "install"},
      {StandardEventType::SessionStart, "session_start"},
      {StandardEventType::Screen, "screen"},
      {StandardEventType::Button, "button"},
      {StandardEventType::AdStarting, "ad_starting"},
      {StandardEventType::AdStarted, "ad_started"},
      {StandardEventType::AdCompleted, "ad_displayed"},
      {StandardEventType::LevelStarted, "level_start"},
      {StandardEventType::LevelSucceeded, "level_success"},
      {StandardEventType::LevelFailed, "level_failed"},
      {StandardEventType::Attribution, "attribution_varnet"},
      {StandardEventType::Retention, "retention"},
  };
  return mapping;
}

void BigqueryEndpoint::LogStandardEvent(StandardEventType standardEventType, const EventParams& parameters) {
  auto mapped = standardEventMapping().find(standardEventType);
  if (mapped != standardEventMapping().end()) Send(mapped->second, parameters);
}

void BigqueryEndpoint::LogCustomEvent(const std::string& eventName, const EventParams& parameters) {
  Send(eventName, parameters);
}

void BigqueryEndpoint::Send(const std::string& type, const EventParams& parameters) {
  held_.push_back(BuildEvent(type, parameters));
  if (AnalyticsConsent::Known()) HandOver(AnalyticsConsent::AllowsAnalytics());
}

void BigqueryEndpoint::Update(float) {
  if (!held_.empty() && AnalyticsConsent::Known()) HandOver(AnalyticsConsent::AllowsAnalytics());
}

void BigqueryEndpoint::Save() {
  if (!held_.empty()) HandOver(AnalyticsConsent::Known() && AnalyticsConsent::AllowsAnalytics());
}

void BigqueryEndpoint::HandOver(bool withIdentifiers) {
  while (!held_.empty()) {
    nlohmann::ordered_json event = std::move(held_.front());
    held_.pop_front();
    // Where consent applies and analytics is not granted, no identifier of the device goes along.
    if (!withIdentifiers)
      for (std::string_view key : {AnalyticsReservedFields::UDID, AnalyticsReservedFields::IDFA, std::string_view("adid")})
        event.erase(std::string(key));
    const std::string text = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    const std::string fault = analyticsClass.AddEvent(text);
    // One line per failing streak: a full disk must not double every event with an error line.
    if (!fault.empty() && !bridgeFailing_) SdkLog(LogLevel::ERROR, "Analytics bridge: " + fault);
    bridgeFailing_ = !fault.empty();
    SdkLog(LogLevel::DEBUG, text);
  }
}

nlohmann::ordered_json BigqueryEndpoint::BuildEvent(const std::string& type, const EventParams& parameters) {
  nlohmann::ordered_json event = nlohmann::ordered_json::object();
  AddValuesFromDictionaryToJsonObject(event, GetDefaultParameters());
  AddValuesFromDictionaryToJsonObject(event, Analytics::GetABTestParameters());
  AddValuesFromDictionaryToJsonObject(event, parameters);
  event[Key(AnalyticsReservedFields::TYPE)] = type;
  return event;
}

const EventParams& BigqueryEndpoint::GetDefaultParameters() {
  if (!defaultParametersBuilt) {
    const auto& device = engine::SystemInfo::device();
    const auto& app = engine::Runtime::Current().app;
    const std::string& bundle = Analytics::settings.CustomBundleID;
    defaultParameters.Set(Key(AnalyticsReservedFields::TIME), std::int64_t{0});
    defaultParameters.Set(Key(AnalyticsReservedFields::SESSION_ID), Analytics::SESSION_ID);
    defaultParameters.Set(Key(AnalyticsReservedFields::APP_IDENTIFIER), bundle.empty() ? app.identifier : bundle);
    defaultParameters.Set(Key(AnalyticsReservedFields::APP_VERSION), app.version);
    // The device profile's platform decides: an iPhone reports "ios" and its system's major version.
    const bool ios = device.platform == "IPhonePlayer";
    defaultParameters.Set(Key(AnalyticsReservedFields::OPERATING_SYSTEM), ios ? "ios" : "android");
    defaultParameters.Set(Key(AnalyticsReservedFields::OS_VERSION), ios ? MajorVersionOf(device.operatingSystem) : GetAndroidVersion());
    defaultParameters.Set(Key(AnalyticsReservedFields::UDID), device.deviceUniqueIdentifier);
    defaultParametersBuilt = true;
  }
  const auto sinceEpoch = engine::DateTime::UtcNow().time_since_epoch();
  defaultParameters.Set(Key(AnalyticsReservedFields::TIME),
                        static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()));
  return defaultParameters;
}

int BigqueryEndpoint::GetAndroidVersion() {
  if (androidVersion < 1) androidVersion = engine::SystemInfo::device().apiLevel;
  return androidVersion;
}

void BigqueryEndpoint::AddValuesFromDictionaryToJsonObject(nlohmann::ordered_json& jSONObject, const EventParams& parameters) {
  for (const auto& [key, value] : parameters) {
    if (value.IsMissing() || value.holds<UnsupportedValue>()) {
      SdkLog(LogLevel::ERROR, "Analytics property : " + key + " has invalid type of: " + value.TypeName());
      continue;
    }
    jSONObject[key] = ToJson(value);
  }
}

}  // namespace Tandem
