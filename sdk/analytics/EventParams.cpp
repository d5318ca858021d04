/*
 * Keeps an event's parameters as one list of key and value pairs and writes them out as a JSON
 * object. The constructor fills the list through Set, which keeps keys unique, so each search by
 * key has at most one match.
 */
#include "sdk/analytics/EventParams.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace Tandem {

EventParams::EventParams(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) Set(key, value);
}

void EventParams::Set(std::string key, ParamValue value) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  if (it != entries_.end()) {
    it->second = std::move(value);
  } else {
    entries_.emplace_back(std::move(key), std::move(value));
  }
}

const ParamValue* EventParams::Find(std::string_view key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  return it != entries_.end() ? &it->second : nullptr;
}

bool EventParams::Erase(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

// The ordered type is needed to keep the entries' order; nlohmann's plain json would sort the keys
// by name.
nlohmann::ordered_json ToJson(const EventParams& params) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params) object[key] = ToJson(value);
  return object;
}

}  // namespace Tandem
