#pragma once
// JSON form of a skinned mesh, the data of a content bundle's "mesh" asset (docs/content-bundle.md):
//   {"vertices": [[x, y, z], ...], "triangles": [i, j, k, ...], "bones": ["Hips", ...],
//    "bindposes": [[16 numbers, column by column], ...], "weights": [[[bone, weight], ...], ...],
//    "color": [r, g, b, a], "colors": [[r, g, b, a], ...]}
// Only "vertices" and "triangles" are required. Triangles come three indices at a time, each below
// the number of vertices. "bindposes", when given, has one entry per bone; "weights", when given,
// one entry per vertex, each 1 to 4 [bone index, weight] pairs with the index below the number of
// bones, weights from 0 to 1 and not all 0 (a mesh with weights needs bones); "colors", when given,
// one colour per vertex, each part from 0 to 1. Numbers must fit a
// float; unknown fields are refused. Faults are FieldErrors naming the field ("weights[3][0]").
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/SkinnedMesh.h"
#include "engine/base/JsonView.h"

namespace engine {

Mesh MeshFromJson(JsonView data, const std::string& name, const std::string& origin);
// Every field written, so a reader needs no defaults to round-trip.
nlohmann::json MeshToJson(const Mesh& mesh);

}  // namespace engine
