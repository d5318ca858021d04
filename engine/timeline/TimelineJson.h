#pragma once
// JSON form of a timeline asset, as authored in level sources and stored in bundles:
//   {"duration": 2.0,
//    "activations": [{"target": "Hero", "clips": [[0, 1.5]]}],
//    "curves": [{"target": "Hero", "property": "localPosition.x", "keys": [[0, 0], [2, 3.5]]}],
//    "signals": [{"time": 2.0, "target": "", "receiver": "TimelineEventHandler.EndIntroAnimation"}]}
// `duration` (seconds, 0 or more) is required; the three lists are optional, as is each `target`
// ("" is the player's own object; otherwise an object path such as "Hero/Hat"). Clips are
// [start, end] with start <= end; curve keys are [time, value] in time order (equal times make a
// step), values within single-precision range; signal times lie in [0, duration]. Every object has
// exactly the keys shown: an unknown key is refused, so a misspelt field never passes silently.
// Times are seconds, any finite number a double holds.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/FieldReader.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

// Reads the timeline object of `r` and finishes it. Throws FieldError naming the field by its path
// from the reader's document ("timeline.curves[1].keys[2][0]"). With `paths` (the object paths of
// the template that plays it, "" for its root), every target must be one of them and every signal
// receiver one the game registered.
TimelineAsset ReadTimeline(FieldReader& r, const std::vector<std::string>* paths = nullptr);
// The same for a bare timeline value; faults name the origin "timeline".
TimelineAsset TimelineFromJson(JsonView j);
nlohmann::json TimelineToJson(const TimelineAsset& t);

}  // namespace engine
