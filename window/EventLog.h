#pragma once
// EventLog: the last events of a run for the tester's event inspector — every event the analytics
// facade hands to its endpoints (through EventLog::Endpoint, added like any endpoint) and every line
// of the platform stand-ins (adverts, vibrations, notifications). Bounded: the oldest lines go.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/Journal.h"
#include "sdk/analytics/Endpoint.h"

namespace app::window {

class EventLog {
 public:
  static constexpr std::size_t kLines = 400;

  // `now` gives the time printed before each line (the run's unscaled seconds).
  explicit EventLog(std::function<double()> now) : now_(std::move(now)) {}

  void Add(const std::string& kind, const std::string& text);
  void AddJournal(const platform::Journal::Line& line);
  const std::deque<std::string>& lines() const { return lines_; }
  // Lines added since the log began (the oldest may be gone).
  std::size_t total() const { return total_; }

  // Hands the analytics facade's events to a log that may be gone by then (the facade's endpoint
  // list outlives a window only until the next runtime resets it).
  class Endpoint : public Tandem::Endpoint {
   public:
    explicit Endpoint(std::weak_ptr<EventLog> log) : log_(std::move(log)) {}
    Tandem::EndpointType GetLoggerType() override { return Tandem::EndpointType::Bigquery; }
    void Init() override {}
    void Save() override {}
    void LogStandardEvent(Tandem::StandardEventType type, const Tandem::EventParams& p) override;
    void LogCustomEvent(const std::string& name, const Tandem::EventParams& p) override;
    void Update(float) override {}

   private:
    std::weak_ptr<EventLog> log_;
  };

 private:
  std::function<double()> now_;
  std::deque<std::string> lines_;
  std::size_t total_ = 0;
};

}  // namespace app::window
