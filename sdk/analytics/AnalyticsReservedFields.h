#pragma once
// Parameter keys that belong to the SDK: the endpoints and the facade write them themselves, so a
// caller's value under one of these keys would be ambiguous on the wire. Every value below is
// reserved; All lists them for the facade's filter.
#include <array>
#include <string_view>

namespace Tandem {

struct AnalyticsReservedFields {
  static constexpr std::string_view TIME = "time";
  static constexpr std::string_view TYPE = "type";
  static constexpr std::string_view SESSION_ID = "sid";
  static constexpr std::string_view APP_IDENTIFIER = "app_id";
  static constexpr std::string_view OPERATING_SYSTEM = "os";
  static constexpr std::string_view APP_VERSION = "version";
  static constexpr std::string_view OS_VERSION = "os_version";
  static constexpr std::string_view SCREEN_NAME = "screen_name";
  static constexpr std::string_view UDID = "udid";
  static constexpr std::string_view IDFA = "idfa";
  static constexpr std::string_view BUTTON_NAME = "button";
  static constexpr std::string_view AD_TYPE = "ad_type";
  static constexpr std::string_view AD_SOURCE = "ad_source";
  static constexpr std::string_view AD_NETWORK = "ad_network";
  static constexpr std::string_view LEVEL_ID = "level_id";
  static constexpr std::string_view REPLAY = "replay";
  static constexpr std::string_view RETENTION_DAY = "retention_day";
  static constexpr std::string_view LEVEL_DURATION = "level_duration";
  static constexpr std::string_view DEVICE_MODEL = "device_model";
  static constexpr std::string_view OPERATING_SYSTEM_VERSION = "operating_system";
  static constexpr std::string_view GRAPHICS_MEMORY = "graphics_memory";
  static constexpr std::string_view CPU_FREQUENCY = "cpu_frequency";
  static constexpr std::string_view BATTERY_LEVEL = "battery_level";

  // Every constant above, in declaration order.
  static constexpr std::array<std::string_view, 23> All = {
      TIME,        TYPE,          SESSION_ID, APP_IDENTIFIER, OPERATING_SYSTEM, APP_VERSION,
      OS_VERSION,  SCREEN_NAME,   UDID,       IDFA,           BUTTON_NAME,      AD_TYPE,
      AD_SOURCE,   AD_NETWORK,    LEVEL_ID,   REPLAY,         RETENTION_DAY,    LEVEL_DURATION,
      DEVICE_MODEL, OPERATING_SYSTEM_VERSION, GRAPHICS_MEMORY, CPU_FREQUENCY, BATTERY_LEVEL};
};

}  // namespace Tandem
