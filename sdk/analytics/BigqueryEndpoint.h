#pragma once
// BigqueryEndpoint: turns every event into one flat JSON object and hands its text to the native
// analytics bridge (platform::AnalyticsBridge), one event at a time, as it arrives. Custom events
// reach only this endpoint; HardwareInfo is not mapped here and is ignored.
//
// The object's keys, in order: the default keys ("time", "sid", "app_id", "version", "os" ("ios"
// on an iPhone profile, else "android"), "os_version" (the API level; on an iPhone the system's
// major version), "udid"), the A/B keys ("ab_" + test name = group, from
// Analytics::GetABTestParameters), the event's parameters, then "type" = the event's name. A later
// key replaces an earlier one where it stands, so a caller's "time" takes the default's place and
// "type" keeps the place a caller gave it but always carries the event's name. Values: integers
// with all their digits, floats by their shortest decimal form read back as a double (0.85f is
// 0.85), double and decimal as numbers, booleans, texts and enumerator names as JSON values. A
// missing value or one of an unsupported kind is left out with an ERROR line
// ("Analytics property : KEY has invalid type of: TYPE"); the event is still handed over. With the
// settings' LogLevel at DEBUG the text is also written to the debug log. Where consent applies and
// analytics consent is not given (AnalyticsConsent), the device and advertising identifiers
// ("udid", "idfa", "adid") are left out of the object.
//
// Until it is settled whether consent applies (AnalyticsConsent::Known: on a start, until the
// advert network has answered or its answer is given up on), events are held, in order, each
// already built with its own "time", and handed over as soon as it is settled (at the next event
// or frame), with or without the identifiers as consent then says. Holding rather than leaving the
// identifiers out keeps them on the events of a player to whom consent does not apply, and every
// event after the held ones waits behind them, so the bridge sees the events in the order they
// were made. On the pause or quit notice (Save) events still held are handed over without the
// identifiers, so an app that goes away before the answer loses none.
//
// The default keys are built on first use and kept for the process (only "time" changes, set
// before every event); ResetStatics (on the engine's static-state list) forgets them. Main thread.
#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/AnalyticsBridge.h"
#include "sdk/analytics/Endpoint.h"

namespace Tandem {

class BigqueryEndpoint : public Endpoint {
 public:
  // Opens the bridge on the current runtime's data folder.
  BigqueryEndpoint();

  EndpointType GetLoggerType() override { return EndpointType::Bigquery; }
  void Init() override {}
  void Save() override;
  void LogStandardEvent(StandardEventType standardEventType, const EventParams& parameters) override;
  void LogCustomEvent(const std::string& eventName, const EventParams& parameters) override;
  void Update(float) override;

  static const std::map<StandardEventType, std::string>& standardEventMapping();
  static void ResetStatics();

  // The object an event becomes (exposed for tests of the key order).
  static nlohmann::ordered_json BuildEvent(const std::string& type, const EventParams& parameters);

 private:
  static const EventParams& GetDefaultParameters();
  static int GetAndroidVersion();
  static void AddValuesFromDictionaryToJsonObject(nlohmann::ordered_json& jSONObject, const EventParams& parameters);
  void Send(const std::string& type, const EventParams& parameters);
  // Hands the held events to the bridge, oldest first, the identifiers only when `withIdentifiers`.
  void HandOver(bool withIdentifiers);

  platform::AnalyticsBridge analyticsClass;
  bool bridgeFailing_ = false;
  std::deque<nlohmann::ordered_json> held_;

  static EventParams defaultParameters;
  static bool defaultParametersBuilt;
  static int androidVersion;
};

}  // namespace Tandem
