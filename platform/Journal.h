#pragma once
// Journal: where every platform stand-in reports what happened, one JSON object per occurrence, in
// the headless driver's line style: {"k":"ad","e":"show","unit":"…"}, {"k":"vibrate","ms":20,…}.
// The kind comes first; the stand-in's fields follow in the order it gave them. With no sink the
// lines go nowhere (a window run); the driver prints them, tests record them. Main thread only; the
// sink is called synchronously, inside the stand-in's operation.
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace platform {

class Journal {
 public:
  using Line = nlohmann::ordered_json;
  using Sink = std::function<void(const Line& line)>;

  Journal() = default;
  explicit Journal(Sink sink) : sink_(std::move(sink)) {}
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  void SetSink(Sink sink) { sink_ = std::move(sink); }
  // Hands {"k": kind, …fields} to the sink; `fields` must be an object (or null for none).
  void Note(std::string_view kind, const Line& fields = Line::object()) const;

 private:
  Sink sink_;
};

}  // namespace platform
