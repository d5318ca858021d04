#include "engine/timeline/TimelineJson.h"

#include <algorithm>
#include <cmath>

#include "engine/timeline/SignalRegistry.h"
#include "engine/base/ContentError.h"
#include "engine/timeline/TimelinePlayer.h"

namespace engine {

namespace {

using nlohmann::json;

const json& Field(const json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key)) throw ContentError(where + ": '" + key + "' is missing");
  return j.at(key);
}

double Number(const json& v, const std::string& where) {
  if (!v.is_number()) throw ContentError(where + " must be a number");
  double d = v.get<double>();
  if (!std::isfinite(d)) throw ContentError(where + " must be finite");
  return d;
}

std::string String(const json& v, const std::string& where) {
  if (!v.is_string()) throw ContentError(where + " must be a text");
  return v.get<std::string>();
}

const json& Array(const json& v, const std::string& where) {
  if (!v.is_array()) throw ContentError(where + " must be a list");
  return v;
}

std::string Target(const json& j, const std::string& where) {
  return j.contains("target") ? String(j.at("target"), where + ".target") : std::string();
}

}  // namespace

TimelineAsset TimelineFromJson(const json& j) {
  TimelineAsset t;
  if (!j.is_object()) throw ContentError("timeline must be an object");
  t.duration = Number(Field(j, "duration", "timeline"), "timeline.duration");
  if (t.duration < 0) throw ContentError("timeline.duration must not be negative");
  if (j.contains("activations")) {
    auto& list = Array(j.at("activations"), "timeline.activations");
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = "timeline.activations[" + std::to_string(i) + "]";
      ActivationTrack track{Target(list[i], where), {}};
      auto& clips = Array(Field(list[i], "clips", where), where + ".clips");
      for (size_t k = 0; k < clips.size(); ++k) {
        std::string cw = where + ".clips[" + std::to_string(k) + "]";
        if (!clips[k].is_array() || clips[k].size() != 2) throw ContentError(cw + " must be [start, end]");
        ActivationClip c{Number(clips[k][0], cw + "[0]"), Number(clips[k][1], cw + "[1]")};
        if (c.end < c.start) throw ContentError(cw + " ends before it starts");
        track.clips.push_back(c);
      }
      t.activations.push_back(std::move(track));
    }
  }
  if (j.contains("curves")) {
    auto& list = Array(j.at("curves"), "timeline.curves");
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = "timeline.curves[" + std::to_string(i) + "]";
      CurveTrack track{Target(list[i], where), String(Field(list[i], "property", where), where + ".property"), {}};
      if (!TimelineProperties::IsKnown(track.property)) throw ContentError(where + ".property: unknown property '" + track.property + "'");
      auto& keys = Array(Field(list[i], "keys", where), where + ".keys");
      for (size_t k = 0; k < keys.size(); ++k) {
        std::string kw = where + ".keys[" + std::to_string(k) + "]";
        if (!keys[k].is_array() || keys[k].size() != 2) throw ContentError(kw + " must be [time, value]");
        track.keys.push_back({Number(keys[k][0], kw + "[0]"), static_cast<float>(Number(keys[k][1], kw + "[1]"))});
      }
      std::stable_sort(track.keys.begin(), track.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
      t.curves.push_back(std::move(track));
    }
  }
  if (j.contains("signals")) {
    auto& list = Array(j.at("signals"), "timeline.signals");
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = "timeline.signals[" + std::to_string(i) + "]";
      SignalMarker s{Number(Field(list[i], "time", where), where + ".time"), Target(list[i], where),
                     String(Field(list[i], "receiver", where), where + ".receiver")};
      if (s.time < 0 || s.time > t.duration) throw ContentError(where + ".time lies outside the timeline");
      t.signals.push_back(std::move(s));
    }
    std::stable_sort(t.signals.begin(), t.signals.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  return t;
}

json TimelineToJson(const TimelineAsset& t) {
  json j = json::object();
  j["duration"] = t.duration;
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

void ValidateTimeline(const TimelineAsset& t, const std::vector<std::string>& paths) {
  auto known = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) != paths.end(); };
  for (auto& a : t.activations)
    if (!known(a.target)) throw ContentError("activation target '" + a.target + "' is not in the template");
  for (auto& c : t.curves)
    if (!known(c.target)) throw ContentError("curve target '" + c.target + "' is not in the template");
  for (auto& s : t.signals) {
    if (!known(s.target)) throw ContentError("signal target '" + s.target + "' is not in the template");
    if (!SignalRegistry::Has(s.receiver)) throw ContentError("signal receiver '" + s.receiver + "' is not one the game registered");
  }
}

}  // namespace engine
