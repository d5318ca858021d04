#pragma once
// JSON form of a scene template, as stored in content bundles and authored in level sources:
//   {"name": "Intro", "active": true, "position": [x,y,z], "rotation": [x,y,z] (degrees), "scale": [x,y,z],
//    "rect": {"anchorMin": [x,y], "anchorMax": [x,y], "anchoredPosition": [x,y], "sizeDelta": [x,y], "pivot": [x,y]},
//    "components": [{"type": "TimelinePlayer", "fields": {...}}],
//    "children": [ ...the same shape... ]}
// Only "name" is required: a non-empty text without '/', different from the names of its siblings,
// so that every object path ("Hero/Hat") names exactly one object. Absent fields take the defaults
// of ObjectTemplate (active, at the origin, unrotated, unit scale, no layout rectangle, no
// components, no children); absent rect members take RectTransform's defaults. Numbers must lie
// within single-precision range. Unknown keys are refused so that a misspelt field never passes
// silently.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/Template.h"
#include "engine/base/FieldReader.h"

namespace engine {

// Deepest object tree a template may describe (the root is depth 1). Bounds the reader's recursion
// on hostile input; real scenes are a handful of levels deep.
inline constexpr int kMaxTemplateDepth = 64;

// Reads the shape only; component types and fields are checked by ComponentRegistry::ValidateTemplate.
// Throws FieldError with `origin` and the path inside the template, e.g.
// field "children[2].components[0].type", fault "is missing".
ObjectTemplate TemplateFromJson(const nlohmann::json& j, const std::string& origin);
// The same from a view; a view of a document (a pack's) keeps the components' fields as views of
// that document, sharing it.
ObjectTemplate TemplateFromView(JsonView j, const std::string& origin);
// The same, taking the components' fields over from `j` rather than copying them (a pack's
// templates carry their timelines there); `j` is left holding null in their place.
ObjectTemplate TemplateFromJson(nlohmann::json&& j, const std::string& origin);
// The full shape (every field written), so a reader of this format needs no defaults to round-trip.
nlohmann::json TemplateToJson(const ObjectTemplate& t);

}  // namespace engine
