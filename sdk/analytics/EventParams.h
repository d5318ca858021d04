#pragma once
// EventParams: the parameters of one event, a dictionary from text key to ParamValue that keeps
// insertion order (the wire form lists keys in the order they were added, and tests compare it).
// Setting an existing key replaces its value where it stands; a new key goes at the end.
// Lookups are linear: events carry a handful of keys, and a vector keeps the order for free.
//
// Operations take `const EventParams* parameters = nullptr` where the caller may pass none;
// a missing dictionary means an empty one.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sdk/analytics/ParamValue.h"

namespace Tandem {

class EventParams {
 public:
  using Entry = std::pair<std::string, ParamValue>;
  using const_iterator = std::vector<Entry>::const_iterator;

  EventParams() = default;
  // Entries in order; a repeated key keeps its first position and its last value, as Set does.
  EventParams(std::initializer_list<Entry> entries);

  void Set(std::string key, ParamValue value);
  // The value under the key, or nullptr.
  const ParamValue* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Removes the key; false when it was not there. The others keep their order.
  bool Erase(std::string_view key);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // Same keys in the same order with the same values.
  bool operator==(const EventParams&) const = default;

 private:
  std::vector<Entry> entries_;
};

// A JSON object with the entries in order, each value as ToJson(ParamValue) writes it.
nlohmann::ordered_json ToJson(const EventParams& params);

}  // namespace Tandem
