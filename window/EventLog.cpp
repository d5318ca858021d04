/*
 * Turns analytics events and platform journal lines into stamped text and keeps the latest in a
 * bounded queue. Both sources go through Add, which also keeps the running total.
 */
#include "window/EventLog.h"

#include <cstdio>

#include "sdk/analytics/EventParams.h"
#include "sdk/analytics/StandardEventType.h"

namespace app::window {

void EventLog::Add(const std::string& kind, const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%8.2f ", now_ ? now_() : 0.0);
  lines_.push_back(stamp + kind + " " + text);
  // Trimming never lowers this, so growth still shows once the queue stays at kLines.
  ++total_;
  while (lines_.size() > kLines) lines_.pop_front();
}

void EventLog::AddJournal(const platform::Journal::Line& line) {
  platform::Journal::Line rest = line;
  std::string kind = rest.value("k", std::string("platform"));
  rest.erase("k");
  // Invalid UTF-8 is replaced here; dump's default handler would throw.
  Add(kind, rest.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void EventLog::Endpoint::LogStandardEvent(Tandem::StandardEventType type, const Tandem::EventParams& p) {
  // The lock keeps the log alive during the call; once it is gone, events are dropped.
  if (auto log = log_.lock()) log->Add(Tandem::ToString(type), Tandem::ToJson(p).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void EventLog::Endpoint::LogCustomEvent(const std::string& name, const Tandem::EventParams& p) {
  if (auto log = log_.lock()) log->Add(name, Tandem::ToJson(p).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace app::window
