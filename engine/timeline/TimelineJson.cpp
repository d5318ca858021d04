/*
 * Converts timelines between JSON and TimelineAsset. Reading goes from the whole timeline to one
 * reader per track or marker, and the first fault found ends it with an error naming the field's
 * path. A null `paths` means the template is not at hand: targets and signal receivers are then
 * taken as given, while shapes, ranges, key order and property names are still checked. Writing
 * checks nothing and produces the same shape that reading accepts.
 */
#include "engine/timeline/TimelineJson.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/timeline/SignalRegistry.h"
#include "engine/timeline/TimelinePlayer.h"

namespace engine {

namespace {

using nlohmann::json;

// A pair inside a list ("[start, end]", "[time, value]"): same rules and messages as a field.
JsonView Pair(JsonView v, const std::string& origin, const std::string& path, const char* shape) {
  if (!v.is_array() || v.size() != 2) throw FieldError(origin, path, std::string("must be ") + shape);
  return v;
}

std::string Shown(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", seconds);
  return buf;
}

// A number of a pair: its path (the pair's, then `index`) is built only for a message, since a
// pack's timelines hold tens of thousands of keys.
double NumberAt(JsonView v, double min, double max, const std::string& origin, const std::string& path, const char* index) {
  // The common case returns here without building a string. Anything else, such as text or a
  // number out of range, goes on to RangedNumber with the full path, for example "keys[2]" plus
  // "[0]".
  if (v.is_number()) {
    const double d = v.Double();
    if (std::isfinite(d) && d >= min && d <= max) return d;
  }
  return FieldReader::RangedNumber(v, min, max, origin, path + index);
}

// Negative times pass, so a clip or key may lie before 0; only signals are held to the timeline's
// span.
double Seconds(JsonView v, const std::string& origin, const std::string& path, const char* index) {
  return NumberAt(v, -DBL_MAX, DBL_MAX, origin, path, index);
}

// Paths name one object each (sibling names are unique in a template), so a target that is not
// among them would animate nothing.
std::string Target(FieldReader& r, const std::vector<std::string>* paths) {
  // A missing target reads as "", the player's own object, and is looked up like the rest, so
  // `paths` must contain "" for it to pass.
  std::string target = r.Text("target", "");
  if (paths && std::find(paths->begin(), paths->end(), target) == paths->end())
    r.Fail("target", "'" + Excerpt(target) + "' is not an object path of the template");
  return target;
}

ActivationTrack ReadActivation(FieldReader& r, const std::vector<std::string>* paths) {
  ActivationTrack track{Target(r, paths), {}};
  r.List("clips", [&](JsonView v, const std::string& path) {
    const JsonView clip = Pair(v, r.origin(), path, "[start, end]");
    ActivationClip c{Seconds(clip[0], r.origin(), path, "[0]"), Seconds(clip[1], r.origin(), path, "[1]")};
    // A clip of no length is accepted: [2, 2] passes, [2, 1] is refused. Clips may overlap or come
    // in any order.
    if (c.end < c.start) throw FieldError(r.origin(), path, "ends before it starts");
    track.clips.push_back(c);
  });
  return track;
}

CurveTrack ReadCurve(FieldReader& r, const std::vector<std::string>* paths) {
  CurveTrack track{Target(r, paths), r.Text("property"), {}};
  if (!TimelineProperties::IsKnown(track.property)) r.Fail("property", "unknown property '" + Excerpt(track.property) + "'");
  track.keys.reserve(r.CountOf("keys"));
  r.List("keys", [&](JsonView v, const std::string& path) {
    const JsonView key = Pair(v, r.origin(), path, "[time, value]");
    // The value is checked against float's range while still a double, because converting one
    // beyond it is undefined: 1e39 is refused before the cast.
    CurveKey k{Seconds(key[0], r.origin(), path, "[0]"),
               static_cast<float>(NumberAt(key[1], -FLT_MAX, FLT_MAX, r.origin(), path, "[1]"))};
    // The player binary-searches the keys by time, which only works on keys in time order; sorting
    // them here would hide what the author most likely mistyped.
    if (!track.keys.empty() && k.time < track.keys.back().time)
      throw FieldError(r.origin(), path, "is out of time order (at " + Shown(k.time) + " s, after a key at " +
                                             Shown(track.keys.back().time) + " s)");
    track.keys.push_back(k);
  });
  return track;
}

SignalMarker ReadSignal(FieldReader& r, double duration, const std::vector<std::string>* paths) {
  SignalMarker s;
  s.time = r.Number("time", -DBL_MAX, DBL_MAX);
  // Needs the duration already read. With a duration of 2, a signal at 2 is accepted and one at
  // 2.1 refused.
  if (s.time < 0 || s.time > duration) r.Fail("time", "lies outside the timeline (0 to its duration)");
  s.target = Target(r, paths);
  s.receiver = r.Text("receiver");
  // Receivers must be registered before a timeline is read with `paths`, or valid names are
  // refused here.
  if (paths && !SignalRegistry::Has(s.receiver))
    r.Fail("receiver", "'" + Excerpt(s.receiver) + "' is not a receiver the game registered");
  return s;
}

}  // namespace

TimelineAsset ReadTimeline(FieldReader& r, const std::vector<std::string>* paths) {
  TimelineAsset t;
  t.duration = r.Number("duration", 0, DBL_MAX);
  t.activations.reserve(r.CountOf("activations"));
  t.curves.reserve(r.CountOf("curves"));
  t.signals.reserve(r.CountOf("signals"));
  if (r.Has("activations"))
    r.Objects("activations", [&](FieldReader& a, std::size_t) { t.activations.push_back(ReadActivation(a, paths)); });
  if (r.Has("curves")) r.Objects("curves", [&](FieldReader& c, std::size_t) { t.curves.push_back(ReadCurve(c, paths)); });
  if (r.Has("signals"))
    r.Objects("signals", [&](FieldReader& s, std::size_t) { t.signals.push_back(ReadSignal(s, t.duration, paths)); });
  // Unlike curve keys, signals may be authored in any order. The stable sort keeps those with
  // equal times in document order.
  std::stable_sort(t.signals.begin(), t.signals.end(), [](auto& a, auto& b) { return a.time < b.time; });
  r.Finish();
  return t;
}

TimelineAsset TimelineFromJson(JsonView j) {
  FieldReader r(j, "timeline");
  return ReadTimeline(r);
}

json TimelineToJson(const TimelineAsset& t) {
  json j = json::object();
  j["duration"] = t.duration;
  // Empty lists are left out; reading treats a missing list as empty, so nothing is lost.
  if (!t.activations.empty()) {
    json list = json::array();
    for (auto& a : t.activations) {
      json clips = json::array();
      for (auto& c : a.clips) clips.push_back({c.start, c.end});
      list.push_back({{"target", a.target}, {"clips", clips}});
    }
    j["activations"] = list;
  }
  if (!t.curves.empty()) {
    json list = json::array();
    for (auto& c : t.curves) {
      json keys = json::array();
      // A float widens to double exactly, so the value narrows back to the same float when read.
      for (auto& k : c.keys) keys.push_back({k.time, k.value});
      list.push_back({{"target", c.target}, {"property", c.property}, {"keys", keys}});
    }
    j["curves"] = list;
  }
  if (!t.signals.empty()) {
    json list = json::array();
    for (auto& s : t.signals) list.push_back({{"time", s.time}, {"target", s.target}, {"receiver", s.receiver}});
    j["signals"] = list;
  }
  return j;
}

}  // namespace engine
