/*
 * Converts a Mesh to and from JSON. MeshFromJson reads the fields in order of dependence: vertices
 * set the range for triangle indices, and bone names set the range for weights and the count of
 * bind poses. The per-item helpers throw a FieldError that names the exact element, so a bad
 * document yields no mesh at all. MeshToJson goes the other way and leaves out optional lists that
 * are empty, because the reader compares the length of a list that is present with that of the
 * vertices or bones.
 */
#include "engine/assets/MeshJson.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "engine/base/FieldReader.h"

namespace engine {

namespace {

using nlohmann::json;

// Up to four influences: what a vertex of the renderer can hold (BoneWeight).
constexpr std::size_t kMaxInfluences = 4;

// Checks shape before the caller indexes into the value. A count of 0 accepts an array of any
// length.
JsonView ListAt(JsonView v, std::size_t count, const std::string& origin, const std::string& path, const char* what) {
  if (!v.is_array() || (count && v.size() != count)) throw FieldError(origin, path, std::string("must be ") + what);
  return v;
}

// The range check comes before the cast, so a number such as 1e39 is refused here and does not
// reach the mesh as an infinity.
float FloatAt(JsonView v, const std::string& origin, const std::string& path) {
  return static_cast<float>(FieldReader::RangedNumber(v, -FLT_MAX, FLT_MAX, origin, path));
}

// Reads the influences of one vertex. `bones` is the number of bone names already read; indices
// must lie below it.
BoneWeight ReadWeight(JsonView v, std::size_t bones, const std::string& origin, const std::string& path) {
  if (!v.is_array() || v.empty() || v.size() > kMaxInfluences)
    throw FieldError(origin, path, "must be a list of 1 to 4 [bone, weight] pairs");
  // Slots past the end of the list keep bone 0 at weight 0, so a vertex with two pairs has two
  // idle slots.
  BoneWeight w{{0, 0, 0, 0}, {0, 0, 0, 0}};
  float sum = 0;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const std::string at = path + "[" + std::to_string(k) + "]";
    ListAt(v[k], 2, origin, at, "a pair [bone, weight]");
    // Tested apart from the range check, whose upper bound would be -1 with no bones; the message
    // can then name the real cause.
    if (bones == 0) throw FieldError(origin, at, "names a bone, but the mesh has no bones");
    w.bones[k] = static_cast<int>(FieldReader::WholeNumber(v[k][0], 0, static_cast<long long>(bones) - 1, origin, at + "[0]"));
    // Weights are stored as given and not scaled to add up to 1: 0.5 and 0.2 stay a total of 0.7.
    w.weights[k] = static_cast<float>(FieldReader::RangedNumber(v[k][1], 0, 1, origin, at + "[1]"));
    sum += w.weights[k];
  }
  // The sum is taken over the stored floats, so a weight too small for a float counts as the 0 it
  // became.
  if (sum <= 0) throw FieldError(origin, path, "weights that are all 0 tie the vertex to no bone");
  return w;
}

// The shortest decimal that reads back as the same float: 0.45, not 0.44999998807907104.
json Number(float f) {
  char text[32];
  auto [end, fault] = std::to_chars(text, text + sizeof text, f);
  // The fallback widens the float directly, which keeps its exact value but may print with more
  // digits.
  if (fault != std::errc()) return static_cast<double>(f);
  // to_chars writes no terminating zero and strtod needs one, hence the copy into a string.
  return std::strtod(std::string(text, end).c_str(), nullptr);
}

json Columns(const BindPose& m) {
  json out = json::array();
  for (float v : m) out.push_back(Number(v));
  return out;
}

}  // namespace

// Throws on the first fault. The blocks below depend on their order: moving triangles ahead of
// vertices, or weights ahead of bones, would check indices against an empty list.
Mesh MeshFromJson(JsonView data, const std::string& name, const std::string& origin) {
  FieldReader r(data, origin);
  Mesh m;
  m.name = name;
  r.List("vertices", [&](JsonView v, const std::string& path) {
    ListAt(v, 3, origin, path, "a point [x, y, z]");
    m.vertices.push_back({FloatAt(v[0], origin, path + "[0]"), FloatAt(v[1], origin, path + "[1]"), FloatAt(v[2], origin, path + "[2]")});
  });
  // Signed, so that a mesh without vertices gives -1 here and not a huge unsigned number. With 8
  // vertices the highest index allowed is 7.
  const long long lastVertex = static_cast<long long>(m.vertices.size()) - 1;
  r.List("triangles", [&](JsonView v, const std::string& path) {
    if (lastVertex < 0) throw FieldError(origin, path, "names a vertex, but the mesh has none");
    m.triangles.push_back(static_cast<int>(FieldReader::WholeNumber(v, 0, lastVertex, origin, path)));
  });
  // Seven indices, for instance, would leave one over after two triangles.
  if (m.triangles.size() % 3 != 0)
    r.Fail("triangles", "holds " + std::to_string(m.triangles.size()) + " indices; a triangle takes three");
  if (r.Has("bones"))
    r.List("bones", [&](JsonView v, const std::string& path) {
      // The position in this list is the index that weights and bind poses use. Repeated names are
      // not refused.
      if (!v.is_string() || v.String().empty()) throw FieldError(origin, path, "must be a bone name (a text that is not empty)");
      m.boneNames.push_back(v.get<std::string>());
    });
  if (r.Has("bindposes")) {
    r.List("bindposes", [&](JsonView v, const std::string& path) {
      ListAt(v, 16, origin, path, "a matrix of 16 numbers, column by column");
      BindPose pose{};
      std::size_t k = 0;
      // The length was checked just above, so `k` runs from 0 to 15 and stays inside `pose`.
      v.ForEachItem([&](JsonView item) {
        pose[k] = FloatAt(item, origin, path + "[" + std::to_string(k) + "]");
        ++k;
      });
      m.bindposes.push_back(pose);
    });
    // Runs when the field is present, even as an empty list: two bones with "bindposes": [] are
    // refused, while leaving the field out is fine.
    if (m.bindposes.size() != m.boneNames.size())
      r.Fail("bindposes", "holds " + std::to_string(m.bindposes.size()) + " bind poses for " + std::to_string(m.boneNames.size()) +
                              " bones; there is one per bone");
  }
  if (r.Has("weights")) {
    r.List("weights", [&](JsonView v, const std::string& path) { m.boneWeights.push_back(ReadWeight(v, m.boneNames.size(), origin, path)); });
    if (m.boneWeights.size() != m.vertices.size())
      r.Fail("weights", "holds " + std::to_string(m.boneWeights.size()) + " entries for " + std::to_string(m.vertices.size()) +
                            " vertices; there is one per vertex");
  }
  if (r.Has("color")) {
    auto c = r.Numbers<4>("color", 0, 1);
    m.color = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
  }
  if (r.Has("colors")) {
    r.List("colors", [&](JsonView v, const std::string& path) {
      ListAt(v, 4, origin, path, "a colour [r, g, b, a]");
      float c[4];
      std::size_t k = 0;
      v.ForEachItem([&](JsonView item) {
        c[k] = static_cast<float>(FieldReader::RangedNumber(item, 0, 1, origin, path + "[" + std::to_string(k) + "]"));
        ++k;
      });
      m.colors.push_back({c[0], c[1], c[2], c[3]});
    });
    if (m.colors.size() != m.vertices.size())
      r.Fail("colors", "holds " + std::to_string(m.colors.size()) + " colours for " + std::to_string(m.vertices.size()) +
                           " vertices; there is one per vertex");
  }
  // Has to follow the last read, since unknown fields are refused and a field must have been asked
  // for to count as known.
  r.Finish();
  return m;
}

json MeshToJson(const Mesh& m) {
  json vertices = json::array(), weights = json::array(), bindposes = json::array();
  for (const Vec3& v : m.vertices) vertices.push_back({Number(v.x), Number(v.y), Number(v.z)});
  for (const BoneWeight& w : m.boneWeights) {
    json pairs = json::array();
    // The first pair is kept even at weight 0, as the reader refuses an empty list. Later slots at
    // 0 are dropped, so weights 0.5, 0, 0.5, 0 come out as two pairs and read back in slots 0 and
    // 1.
    for (std::size_t k = 0; k < kMaxInfluences; ++k)
      if (k == 0 || w.weights[k] > 0) pairs.push_back({w.bones[k], Number(w.weights[k])});
    weights.push_back(std::move(pairs));
  }
  for (const BindPose& p : m.bindposes) bindposes.push_back(Columns(p));
  json j = {{"vertices", std::move(vertices)}, {"triangles", m.triangles}, {"bones", m.boneNames}};
  // An empty list written next to bone names would fail the reader's count check, so absence
  // stands for "none". The same holds for weights and colours beside vertices.
  if (!m.bindposes.empty()) j["bindposes"] = std::move(bindposes);
  if (!m.boneWeights.empty()) j["weights"] = std::move(weights);
  j["color"] = {Number(m.color.r), Number(m.color.g), Number(m.color.b), Number(m.color.a)};
  if (!m.colors.empty()) {
    json colors = json::array();
    for (const Color& c : m.colors) colors.push_back({Number(c.r), Number(c.g), Number(c.b), Number(c.a)});
    j["colors"] = std::move(colors);
  }
  return j;
}

}  // namespace engine
