/*
 * Merges a kind and its fields into one JSON object and passes that to the sink.
 */
#include "platform/Journal.h"

namespace platform {

void Journal::Note(std::string_view kind, const Line& fields) const {
  if (!sink_) return;
  // The ordered object keeps insertion order, so the kind leads the line; a field also named "k"
  // would overwrite its value.
  Line line{{"k", kind}};
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) line[key] = value;
  sink_(line);
}

}  // namespace platform
