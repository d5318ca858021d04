#pragma once
// JSON form of a timeline asset, as authored in level sources and stored in bundles:
//   {"duration": 2.0,
//    "activations": [{"target": "Hero", "clips": [[0, 1.5]]}],
//    "curves": [{"target": "Hero", "property": "localPosition.x", "keys": [[0, 0], [2, 3.5]]}],
//    "signals": [{"time": 2.0, "target": "", "receiver": "TimelineEventHandler.EndIntroAnimation"}]}
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/timeline/TimelineAsset.h"

namespace engine {

// Throws ContentError naming the field.
TimelineAsset TimelineFromJson(const nlohmann::json& j);
nlohmann::json TimelineToJson(const TimelineAsset& t);
// Checks targets against the template's object paths and receivers against the registry.
void ValidateTimeline(const TimelineAsset& t, const std::vector<std::string>& paths);

}  // namespace engine
