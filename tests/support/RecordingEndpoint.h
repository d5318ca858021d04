#pragma once
// An analytics endpoint that records what the facade hands it: every event in order (standard ones
// under their type's name), and the custom ones apart.
#include <string>
#include <utility>
#include <vector>

#include "sdk/analytics/Endpoint.h"
#include "sdk/analytics/EventParams.h"
#include "sdk/analytics/StandardEventType.h"

namespace testing_support {

class RecordingEndpoint : public Tandem::Endpoint {
 public:
  std::vector<std::pair<std::string, Tandem::EventParams>> events;
  std::vector<std::pair<std::string, Tandem::EventParams>> custom;

  Tandem::EndpointType GetLoggerType() override { return Tandem::EndpointType::Bigquery; }
  void Init() override {}
  void Save() override {}
  void LogStandardEvent(Tandem::StandardEventType type, const Tandem::EventParams& p) override {
    events.emplace_back(Tandem::ToString(type), p);
  }
  void LogCustomEvent(const std::string& name, const Tandem::EventParams& p) override {
    events.emplace_back(name, p);
    custom.emplace_back(name, p);
  }
  void Update(float) override {}

  // "LevelStarted 1001", "LevelSucceeded 1001", ... in order.
  std::vector<std::string> LevelEvents() const {
    std::vector<std::string> out;
    for (auto& [name, p] : events)
      if (auto* id = p.Find("level_id"))
        if (auto* s = id->get_if<std::string>()) out.push_back(name + " " + *s);
    return out;
  }
};

}  // namespace testing_support
