/*
 * Turns the JSON sources of an animated figure and its skins into pack assets: meshes, object
 * templates and animation curves. CompileDirectory compiles the hero first, because each skin is
 * built on his rig; a fault in the hero ends the run, while a faulty skin is reported and the next
 * one is tried. Parts and faces become meshes in PartMesh, and FigureChildren joins them to the
 * bone tree for hero and skins alike. CompileHero then instantiates the finished figure in a
 * scratch world, lets its loader find the renderers and stores their paths in targets. Node writes
 * those paths, so a figure is complete only after that step.
 */
#include "tools/HeroCompiler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <set>

#include "economy/AnimationSkinLoader.h"
#include "engine/assets/MeshJson.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateJson.h"
#include "engine/base/FieldReader.h"
#include "engine/scene/World.h"
#include "engine/base/FileBytes.h"

namespace tools {

namespace {

using engine::FieldError;
using engine::FieldReader;
using nlohmann::json;

constexpr std::size_t kMaxBones = 64;
constexpr std::size_t kMaxPoints = 64;

// A file that cannot be read becomes a FieldError, so CompileDirectory reports it like a fault in
// the JSON.
std::string ReadFile(const std::filesystem::path& file) {
  std::optional<std::string> text = engine::ReadFileBytes(file);
  if (!text) throw FieldError(file.string(), "", "cannot be opened");
  return std::move(*text);
}

// The bounds are those of float, not double, so that the narrowing cast cannot overflow: 1e300 is
// a valid JSON number but lies outside them.
std::pair<float, float> Point(const json& v, const std::string& origin, const std::string& path) {
  if (!v.is_array() || v.size() != 2) throw FieldError(origin, path, "must be a point [x, y]");
  return {static_cast<float>(FieldReader::RangedNumber(v[0], -FLT_MAX, FLT_MAX, origin, path + "[0]")),
          static_cast<float>(FieldReader::RangedNumber(v[1], -FLT_MAX, FLT_MAX, origin, path + "[1]"))};
}

engine::Color ReadColor(FieldReader& r) {
  auto c = r.Numbers("color", 4, 0, 1);
  return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
}

// Gives the first match, or -1 for an unknown name; callers must refuse -1 before using it as an
// index. CompileHero also calls this on the half-read rig, where it can find earlier bones only.
int BoneIndex(const std::vector<HeroBone>& rig, const std::string& name) {
  for (std::size_t i = 0; i < rig.size(); ++i)
    if (rig[i].name == name) return static_cast<int>(i);
  return -1;
}

// Fanned from its first point, so the points must go round a convex outline in one direction.
bool IsConvex(const std::vector<std::pair<float, float>>& p) {
  // The sign of the first real turn, 0 until one is seen. Each corner's turn is the cross product
  // of its two edges: for the square (0,0) (1,0) (1,1) (0,1) the first is 1*1 - 0*0 = 1, and the
  // other three are positive too. A dent turns the other way and ends the check.
  int sign = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    const auto& c = p[(i + 2) % p.size()];
    const float cross = (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
    // Three points in a line, or a repeated point, give no turn and are allowed.
    if (cross == 0) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  // Points that all lie on one line never set a sign and are refused, since they enclose no area.
  return sign != 0;
}

// The rig must be complete before this is called, as pieces name their bones. Finishing the reader
// is left to the caller, whereas each motion is finished by ReadMotion itself.
HeroPart ReadPart(FieldReader& r, const std::vector<HeroBone>& rig) {
  HeroPart part;
  part.color = ReadColor(r);
  r.Objects("pieces", [&](FieldReader& piece, std::size_t) {
    HeroPiece p;
    const std::string bone = piece.Text("bone");
    p.bone = BoneIndex(rig, bone);
    if (p.bone < 0) piece.Fail("bone", "no bone '" + engine::Excerpt(bone) + "' in the hero's rig");
    piece.List("points", [&](const json& v, const std::string& path) { p.points.push_back(Point(v, piece.origin(), path)); });
    if (p.points.size() < 3 || p.points.size() > kMaxPoints)
      piece.Fail("points", "must be 3 to " + std::to_string(kMaxPoints) + " points round a convex outline");
    if (!IsConvex(p.points)) piece.Fail("points", "must go round a convex outline, in one direction (split a concave shape into pieces)");
    // Left empty when not given, which PartMesh takes to mean outlined and shaded in the part's
    // colour.
    if (piece.Has("color")) p.color = ReadColor(piece);
    part.pieces.push_back(std::move(p));
  });
  if (part.pieces.empty()) r.Fail("pieces", "must list at least one piece");
  return part;
}

HeroMotion ReadMotion(FieldReader r, const std::vector<HeroBone>& rig) {
  HeroMotion m;
  // The lower bound keeps the quarter period in HeroFigure::Curves above zero; with a period of 0
  // its loop over the keys would never reach the scene's end.
  m.period = r.Number("period", 0.05, 3600);
  r.Objects("swings", [&](FieldReader& s, std::size_t) {
    HeroSwing swing;
    const std::string bone = s.Text("bone");
    swing.bone = BoneIndex(rig, bone);
    if (swing.bone < 0) s.Fail("bone", "no bone '" + engine::Excerpt(bone) + "' in the hero's rig");
    swing.angle = static_cast<float>(s.Number("angle", -180, 180));
    m.swings.push_back(swing);
  });
  r.Finish();
  return m;
}

// The story's drawings' style (story/art/draw.py): a dark outline round every shape, lit from above.
constexpr engine::Color kInk{0x2b / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 1};
constexpr float kOutline = 1.8f;  // the outline's width in the figure's points (about 4 pixels as a scene draws him)

// A convex outline pushed out by `width` along its corners' mitres (a sharp corner's mitre held to
// three widths), in the same order.
std::vector<std::pair<float, float>> Grown(const std::vector<std::pair<float, float>>& p, float width) {
  // Twice the signed area by the shoelace sum; only its sign is used. The square (0,0) (1,0) (1,1)
  // (0,1) gives 0 + 1 + 1 + 0 = 2, so it runs anticlockwise.
  float area = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    area += a.first * b.second - b.first * a.second;
  }
  const float out = area > 0 ? 1.0f : -1.0f;  // an anticlockwise outline has its outside on the right
  // The unit normal of an edge, pointing out of the shape. With out = 1 the edge (0,0) to (1,0)
  // gives (0,-1), below the square. A repeated point makes an edge of no length, which gets a zero
  // normal instead of a division by zero.
  auto normal = [&](const std::pair<float, float>& a, const std::pair<float, float>& b) {
    const float dx = b.first - a.first, dy = b.second - a.second, length = std::hypot(dx, dy);
    return length > 0 ? std::pair<float, float>{out * dy / length, -out * dx / length} : std::pair<float, float>{0, 0};
  };
  std::vector<std::pair<float, float>> grown;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& before = p[(i + p.size() - 1) % p.size()];
    const auto& corner = p[i];
    const auto& after = p[(i + 1) % p.size()];
    const auto n1 = normal(before, corner), n2 = normal(corner, after);
    const float cosine = n1.first * n2.first + n1.second * n2.second;
    // The distance along the mitre that moves both edges out by the full width: width divided by
    // the cosine of half the angle between the normals. At a right angle the cosine is 0, the root
    // about 0.707, and 1.8 becomes about 2.55. The floor of 1e-3 avoids dividing by zero when the
    // normals are opposite, and the cap then holds the result to three widths.
    const float reach = std::min(width / std::max(std::sqrt((1 + cosine) / 2), 1e-3f), 3 * width);
    float mx = n1.first + n2.first, my = n1.second + n2.second;
    const float m = std::hypot(mx, my);
    // When the normals cancel out there is no mitre direction, and the corner stays where it is.
    if (m > 0) mx /= m, my /= m;
    grown.push_back({corner.first + mx * reach, corner.second + my * reach});
  }
  return grown;
}

// The mesh of one part on a rig named by `boneName`: every vertex moved by its piece's bone alone;
// bind poses undo the bones' rest positions, so at rest the mesh stands where it was drawn. Each
// piece is drawn as the story's people are: its outline first (the piece grown by the outline's
// width, in ink), then the piece itself from lighter at its top to darker at its bottom. A piece of
// its own colour (a face's eyes, brows and mouth) is drawn flat and without an outline.
engine::Mesh PartMesh(const HeroPart& part, const std::vector<HeroBone>& rig, const std::function<std::string(int)>& boneName,
                      const std::string& name) {
  engine::Mesh m;
  m.name = name;
  m.color = part.color;
  std::vector<int> used;  // rig index of each mesh bone
  // The light moves a channel towards white before the factor darkens it. A channel of 0.5 becomes
  // 0.5 + 0.5 * 0.18 = 0.59 at the top and 0.5 * 0.82 = 0.41 at the bottom.
  const auto shade = [&](float factor, float light) {
    const auto channel = [&](float c) { return std::clamp((c + (1 - c) * light) * factor, 0.0f, 1.0f); };
    return engine::Color{channel(part.color.r), channel(part.color.g), channel(part.color.b), 1};
  };
  const engine::Color top = shade(1, 0.18f), bottom = shade(0.82f, 0);
  for (const HeroPiece& piece : part.pieces) {
    auto at = std::find(used.begin(), used.end(), piece.bone);
    // For a bone not used yet this is the old size of the list, which is just the index the push
    // below gives it. It has to be computed first, because the push may invalidate the iterator.
    const int bone = static_cast<int>(at - used.begin());
    if (at == used.end()) used.push_back(piece.bone);
    const auto fan = [&](const std::vector<std::pair<float, float>>& points, const std::function<engine::Color(float)>& colorAt) {
      // The vertices already in the mesh come before this fan's, so its triangles count from here.
      // Five points give three triangles: first with 1 and 2, with 2 and 3, and with 3 and 4. That
      // covers the outline exactly only because it is convex.
      const int first = static_cast<int>(m.vertices.size());
      for (const auto& [x, y] : points) {
        m.vertices.push_back({x, y, 0});
        m.boneWeights.push_back({{bone, 0, 0, 0}, {1, 0, 0, 0}});
        m.colors.push_back(colorAt(y));
      }
      for (std::size_t k = 1; k + 1 < points.size(); ++k) {
        m.triangles.push_back(first);
        m.triangles.push_back(first + static_cast<int>(k));
        m.triangles.push_back(first + static_cast<int>(k) + 1);
      }
    };
    if (piece.color) {
      const engine::Color own{piece.color->r, piece.color->g, piece.color->b, piece.color->a};
      fan(piece.points, [&](float) { return own; });
      continue;
    }
    // The outline has vertices of its own, as many as the piece, so that ink and fill do not blend
    // into each other. It must be added before the fill, which would otherwise lie under it.
    fan(Grown(piece.points, kOutline), [](float) { return kInk; });
    float low = piece.points[0].second, high = low;
    // The shading runs over this piece's own height, so every shaded piece reaches the full top
    // and bottom colours, however small it is.
    for (const auto& point : piece.points) low = std::min(low, point.second), high = std::max(high, point.second);
    fan(piece.points, [&](float y) {
      const float t = high > low ? (y - low) / (high - low) : 1;
      return engine::Color{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t, bottom.b + (top.b - bottom.b) * t, 1};
    });
  }
  // Names and bind poses follow the order of the used list, because the bone weights above hold
  // indexes into it and not into the rig.
  for (int b : used) {
    m.boneNames.push_back(boneName(b));
    engine::BindPose pose = engine::kIdentityBindPose;
    // Elements 12 and 13 are the translation. For a bone resting at (10, 50), a vertex drawn at
    // (12, 55) becomes (2, 5) relative to the bone, and the bone's rest position brings it back to
    // (12, 55).
    pose[12] = -rig[static_cast<std::size_t>(b)].modelX;
    pose[13] = -rig[static_cast<std::size_t>(b)].modelY;
    m.bindposes.push_back(pose);
  }
  return m;
}

// Object paths of the rig's bones below the figure's root: "Hips/Spine/Chest".
std::vector<std::string> BonePaths(const std::vector<HeroBone>& rig, const std::function<std::string(int)>& boneName) {
  // One pass is enough because parents come before their children in the rig, so a parent's path
  // is filled in by the time a child extends it.
  std::vector<std::string> paths(rig.size());
  for (std::size_t i = 0; i < rig.size(); ++i)
    paths[i] = rig[i].parent < 0 ? boneName(static_cast<int>(i)) : paths[static_cast<std::size_t>(rig[i].parent)] + "/" + boneName(static_cast<int>(i));
  return paths;
}

// Positions are the offsets from the parent, not modelX and modelY, which already include the
// ancestors and would count them twice in a nested tree. The recursion ends because a bone's
// parent always has a lower index than the bone.
json BoneTree(const std::vector<HeroBone>& rig, int bone, const std::function<std::string(int)>& boneName) {
  json children = json::array();
  for (std::size_t i = 0; i < rig.size(); ++i)
    if (rig[i].parent == bone) children.push_back(BoneTree(rig, static_cast<int>(i), boneName));
  const HeroBone& b = rig[static_cast<std::size_t>(bone)];
  return {{"name", boneName(bone)}, {"position", {b.x, b.y, 0}}, {"children", std::move(children)}};
}

// A whole figure: the rig, then one object per part, each showing its mesh on the rig.
struct FigureShape {
  // The rig, the parts and the faces are borrowed, so a FigureShape must not outlive the figure or
  // the arrays it was made from.
  const std::vector<HeroBone>& rig;
  std::function<std::string(int)> boneName;
  std::string meshPrefix;                       // "Hero " or "Skin 3 "
  const std::optional<HeroPart>* parts;         // five
  const std::optional<HeroPart>* faces;         // four, by HeroMood
  bool everyFace;  // the hero carries every look to swap; a skin's still model only his plain face
};

// The object paths of the bones a mesh weights, in its order.
json BoneObjects(const FigureShape& f, const engine::Mesh& mesh, const std::string& prefix, const std::vector<std::string>& paths) {
  // A mesh knows its bones only by name, so each name is looked up again in the rig. The mesh must
  // have been built with the same boneName function; a name without a match would fall back to the
  // root, index 0.
  json bones = json::array();
  for (const std::string& bone : mesh.boneNames) {
    int index = 0;
    for (std::size_t i = 0; i < f.rig.size(); ++i)
      if (f.boneName(static_cast<int>(i)) == bone) index = static_cast<int>(i);
    bones.push_back(prefix + paths[static_cast<std::size_t>(index)]);
  }
  return bones;
}

// Lists the bone tree first, then the parts, then the faces. The tree must stay first, since
// HeroFigure::Node scales child 0. The prefix goes before each bone path, for a figure that sits
// deeper in a scene. Passing null for meshes gives the objects alone; otherwise each mesh is
// appended under the name its renderer refers to.
json FigureChildren(const FigureShape& f, const std::string& prefix, std::vector<engine::BundleAsset>* meshes) {
  json children = json::array();
  children.push_back(BoneTree(f.rig, 0, f.boneName));
  const std::vector<std::string> paths = BonePaths(f.rig, f.boneName);
  for (std::size_t p = 0; p < 5; ++p) {
    if (!f.parts[p]) continue;
    const std::string meshName = f.meshPrefix + HeroFigure::kParts[p];
    engine::Mesh mesh = PartMesh(*f.parts[p], f.rig, f.boneName, meshName);
    json renderer = {{"type", "SkinnedMeshRenderer"},
                     {"fields", {{"mesh", meshName}, {"bones", BoneObjects(f, mesh, prefix, paths)}, {"rootBone", prefix + paths[0]}}}};
    children.push_back({{"name", HeroFigure::kPartObjects[p]}, {"components", json::array({std::move(renderer)})}});
    if (meshes) meshes->push_back({meshName, "mesh", engine::MeshToJson(mesh)});
  }
  // His faces after his parts, so they are drawn over his head whatever skin dresses it; only the
  // plain one is shown until a scene's mood swaps it.
  for (std::size_t look = 0; look < 4; ++look) {
    if (!f.faces[look] || (look > 0 && !f.everyFace)) continue;
    const std::string meshName = f.meshPrefix + "face " + HeroFigure::kFaces[look];
    engine::Mesh mesh = PartMesh(*f.faces[look], f.rig, f.boneName, meshName);
    json renderer = {{"type", "SkinnedMeshRenderer"},
                     {"fields", {{"mesh", meshName}, {"bones", BoneObjects(f, mesh, prefix, paths)}, {"rootBone", prefix + paths[0]}}}};
    children.push_back({{"name", HeroFigure::kFaceObjects[look]}, {"active", look == 0}, {"components", json::array({std::move(renderer)})}});
    if (meshes) meshes->push_back({meshName, "mesh", engine::MeshToJson(mesh)});
  }
  return children;
}

// Anchors and pivot are all at the middle, so the position given is the offset between the centres
// of parent and figure.
json Rect(const json& at, float width, float height) {
  return {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"anchoredPosition", at}, {"sizeDelta", {width, height}}, {"pivot", {0.5, 0.5}}};
}

std::string Own(const HeroFigure& hero, int bone) { return hero.rig[static_cast<std::size_t>(bone)].name; }

// With the error code, a missing directory gives an empty list instead of an exception. Sorting
// matters because directory order is unspecified: it fixes the order of skins and faults, and
// which of two skins with the same name is refused.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Uses the same shape as Node, so the mesh names here match those Node's renderers ask for. The
// objects are thrown away, which is why the prefix can be empty.
std::vector<engine::BundleAsset> HeroFigure::Meshes() const {
  std::vector<engine::BundleAsset> meshes;
  FigureShape shape{rig, [this](int b) { return Own(*this, b); }, "Hero ", parts, faces, true};
  FigureChildren(shape, "", &meshes);
  return meshes;
}

// The prefix is either empty or the path of the figure's own object with a closing slash, as
// "Stage/Hero/"; it is put straight before bone and renderer paths.
json HeroFigure::Node(const json& at, const std::string& prefix) const {
  FigureShape shape{rig, [this](int b) { return Own(*this, b); }, "Hero ", parts, faces, true};
  json loader = json::object();
  static constexpr const char* kFields[5] = {"capSkinnedMeshRenderer", "headSkinnedMeshRenderer", "bodySkinnedMeshRenderer",
                                             "trousersSkinnedMeshRenderer", "shoesSkinnedMeshRenderer"};
  // Targets are still empty when CompileHero builds its trial figure, and the loader's fields are
  // then left out.
  for (std::size_t p = 0; p < 5; ++p)
    if (!targets[p].empty()) loader[kFields[p]] = prefix + targets[p];
  // The object itself is named without the closing slash: "Stage/Hero/" becomes "Stage/Hero".
  loader["drifterTransform"] = prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1);
  // The group lets a scene fade the whole figure; it takes no taps.
  json components = json::array({{{"type", "CanvasGroup"}, {"fields", {{"alpha", 1}}}},
                                  {{"type", "AnimationSkinLoader"}, {"fields", std::move(loader)}}});
  json children = FigureChildren(shape, prefix, nullptr);
  // The rig's root carries every bone, so growing it grows the whole figure, dressed in whatever
  // skin, about his rectangle's centre (a mesh is drawn at its bones' scale, not its object's).
  json& root = children.at(0);
  // The root's offset is measured from the rectangle's centre, so it has to grow with the figure.
  // At scale 2 a root at (0, 10) moves to (0, 20); left at 10, the figure would shift within its
  // enlarged rectangle.
  for (auto& c : root["position"]) c = c.get<double>() * scale;
  root["scale"] = {scale, scale, scale};
  return {{"name", "Hero"}, {"rect", Rect(at, width * scale, height * scale)}, {"components", std::move(components)},
          {"children", std::move(children)}};
}

json HeroFigure::Curves(bool walking, double duration, const std::string& prefix) const {
  const HeroMotion& motion = walking ? walk : idle;
  const std::vector<std::string> paths = BonePaths(rig, [this](int b) { return Own(*this, b); });
  json curves = json::array();
  for (const HeroSwing& swing : motion.swings) {
    json keys = json::array();
    // Quarter periods: rest, one way, rest, the other way, until the scene is over.
    const double quarter = motion.period / 4;
    // With a period of 2, an angle of 10 and a duration of 1.2, the keys are (0, 0), (0.5, 10),
    // (1, 0) and (1.2, -10). The last key is pulled back to the scene's end but keeps the full
    // value of its phase. A duration of 0 gives a single key at rest.
    for (int k = 0;; ++k) {
      const double t = std::min(duration, k * quarter);
      const int phase = k % 4;
      keys.push_back({t, phase == 1 ? swing.angle : phase == 3 ? -swing.angle : 0.0f});
      if (t >= duration) break;
    }
    curves.push_back({{"target", prefix + paths[static_cast<std::size_t>(swing.bone)]}, {"property", "localEulerAngles.z"}, {"keys", std::move(keys)}});
  }
  return curves;
}

json HeroFigure::MoodCurves(HeroMood mood, double duration, const std::string& prefix) const {
  const std::vector<std::string> paths = BonePaths(rig, [this](int b) { return Own(*this, b); });
  json curves = json::array();
  // Each bone turns from rest to its mood angle in 0.3 seconds, or within the whole duration if
  // that is shorter, so no key lies past the end. A mood without turns gives no curves.
  for (const HeroSwing& turn : moods[static_cast<int>(mood)])
    curves.push_back({{"target", prefix + paths[static_cast<std::size_t>(turn.bone)]},
                      {"property", "localEulerAngles.z"},
                      {"keys", json::array({json::array({0, 0}), json::array({std::min(0.3, duration), turn.angle})})}});
  return curves;
}

json HeroFigure::MoodActivations(HeroMood mood, double duration, const std::string& prefix) const {
  const int look = static_cast<int>(mood);
  json tracks = json::array();
  // No tracks unless there is a face to swap in and a plain one to swap out; the figure then keeps
  // the face it has.
  if (look == 0 || !faces[0] || !faces[look]) return tracks;
  // The empty clip list leaves the plain face no time to be shown, while the mood's face gets the
  // whole scene. The two tracks belong together: with only the second, both faces would be drawn.
  tracks.push_back({{"target", prefix + kFaceObjects[0]}, {"clips", json::array()}});
  tracks.push_back({{"target", prefix + kFaceObjects[look]}, {"clips", json::array({json::array({0, duration})})}});
  return tracks;
}

// The rig is read before anything else that names a bone, as parts, motions, moods and faces are
// all stored with rig indexes. The first fault ends the compile with a FieldError.
HeroFigure HeroCompiler::CompileHero(const json& source, const std::string& origin) {
  FieldReader r(source, origin);
  HeroFigure hero;
  hero.sourceFile = origin;
  r.Text("about", "");
  auto size = r.Numbers("size", 2, 1, 10000);
  hero.width = static_cast<float>(size[0]);
  hero.height = static_cast<float>(size[1]);
  hero.scale = static_cast<float>(r.Number("scale", 1, 0.1, 10));
  std::set<std::string> names;
  r.Objects("bones", [&](FieldReader& b, std::size_t i) {
    HeroBone bone;
    bone.name = b.Text("name");
    if (bone.name.empty() || bone.name.find_first_of("/:") != std::string::npos)
      b.Fail("name", "must be a name without '/' or ':' (a skin's rig may put a prefix before it)");
    // Names must be unique because parts, motions and object paths all find a bone by its name.
    if (!names.insert(bone.name).second) b.Fail("name", "'" + engine::Excerpt(bone.name) + "' names an earlier bone too");
    if (b.Has("parent")) {
      const std::string parent = b.Text("parent");
      // The rig holds only the bones read so far, so a bone can name neither itself nor a later
      // one. This rules out cycles and gives the parent-first order that BonePaths and BoneTree
      // need.
      bone.parent = BoneIndex(hero.rig, parent);
      if (bone.parent < 0) b.Fail("parent", "no earlier bone '" + engine::Excerpt(parent) + "' (parents come before their children)");
    } else if (i > 0) {
      // Together with the lookup above, which finds nothing for the first bone, this makes index 0
      // the one root. FigureChildren relies on that when it starts the tree and names the root
      // bone.
      b.Fail("parent", "is missing: only the first bone, the root, has none");
    }
    auto at = b.Numbers("at", 2, -10000, 10000);
    bone.x = static_cast<float>(at[0]);
    bone.y = static_cast<float>(at[1]);
    // Points into the rig and is valid only until the push below, which may move the bones.
    const HeroBone* up = bone.parent < 0 ? nullptr : &hero.rig[static_cast<std::size_t>(bone.parent)];
    // The rest position in the figure's space, summed down from the root: a bone at (5, 20) under
    // a root at (0, 100) rests at (5, 120). The bind poses are made from it.
    bone.modelX = bone.x + (up ? up->modelX : 0);
    bone.modelY = bone.y + (up ? up->modelY : 0);
    hero.rig.push_back(std::move(bone));
  });
  if (hero.rig.empty() || hero.rig.size() > kMaxBones) r.Fail("bones", "must list 1 to " + std::to_string(kMaxBones) + " bones, the root first");
  FieldReader parts = r.Object("parts");
  for (std::size_t p = 0; p < 5; ++p) {
    const json& v = parts.Require(HeroFigure::kParts[p]);
    // Null means the figure has no such part. The hero can still be refused for it further down,
    // if the loader then finds no renderer for that slot.
    if (v.is_null()) continue;
    FieldReader part = parts.Object(HeroFigure::kParts[p]);
    hero.parts[p] = ReadPart(part, hero.rig);
    part.Finish();
  }
  parts.Finish();
  hero.walk = ReadMotion(r.Object("walk"), hero.rig);
  hero.idle = ReadMotion(r.Object("idle"), hero.rig);
  if (r.Has("moods")) {
    FieldReader moods = r.Object("moods");
    const std::pair<const char*, HeroMood> named[] = {{"worried", HeroMood::kWorried}, {"happy", HeroMood::kHappy}, {"sad", HeroMood::kSad}};
    for (auto& [key, mood] : named) {
      if (!moods.Has(key)) continue;
      auto& turns = hero.moods[static_cast<int>(mood)];
      moods.Objects(key, [&](FieldReader& t, std::size_t) {
        HeroSwing turn;
        const std::string bone = t.Text("bone");
        turn.bone = BoneIndex(hero.rig, bone);
        if (turn.bone < 0) t.Fail("bone", "no bone '" + engine::Excerpt(bone) + "' in the hero's rig");
        turn.angle = static_cast<float>(t.Number("angle", -180, 180));
        turns.push_back(turn);
      });
    }
    moods.Finish();
  }
  if (r.Has("faces")) {
    FieldReader faces = r.Object("faces");
    for (std::size_t look = 0; look < 4; ++look) {
      if (!faces.Has(HeroFigure::kFaces[look])) continue;
      FieldReader face = faces.Object(HeroFigure::kFaces[look]);
      hero.faces[look] = ReadPart(face, hero.rig);
      face.Finish();
    }
    faces.Finish();
    // Faces may be left out altogether, but a mood's face without the plain one would have nothing
    // to take turns with.
    if (!hero.faces[0]) faces.Fail("neutral", "is missing: the plain face is the one he wears unless a scene's mood swaps it");
  }
  r.Finish();

  // The authoring step, on a copy of what was compiled: its finds are what the packs carry.
  std::map<std::string, engine::MeshRef> meshes;
  // The meshes are read back from the JSON that goes into the pack, so the trial runs on the same
  // data and a mesh that cannot be read back fails here.
  for (auto& a : hero.Meshes()) meshes[a.name] = std::make_shared<const engine::Mesh>(engine::MeshFromJson(a.data, a.name, origin));
  // The loader is given no renderer paths, so whatever its fields hold after LoadSkinnedMeshes is
  // what it found by itself.
  engine::ObjectTemplate bare = engine::TemplateFromJson(hero.Node(json::array({0, 0}), ""), origin);
  for (auto& c : bare.components)
    if (c.type == "AnimationSkinLoader") c.fields = {{"drifterTransform", ""}};
  engine::World scratch;
  engine::GameObject* root = engine::ComponentRegistry::Instantiate(scratch, bare, nullptr, {}, [&](const std::string& name) {
    auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : it->second;
  });
  auto* loader = root->GetComponent<AnimationSkinLoader>();
  if (!loader) throw FieldError(origin, "", "the hero's template lacks its AnimationSkinLoader (are the content components registered?)");
  loader->LoadSkinnedMeshes();
  // Must be in the same order as kParts and as the field names in HeroFigure::Node, since one
  // index p runs through all three.
  const engine::Ref<engine::SkinnedMeshRenderer>* found[] = {&loader->capSkinnedMeshRenderer, &loader->headSkinnedMeshRenderer,
                                                              &loader->bodySkinnedMeshRenderer, &loader->trousersSkinnedMeshRenderer,
                                                              &loader->shoesSkinnedMeshRenderer};
  for (std::size_t p = 0; p < 5; ++p) {
    const engine::SkinnedMeshRenderer* target = found[p]->get();
    if (!target)
      throw FieldError(origin, "parts." + std::string(HeroFigure::kParts[p]),
                       "LoadSkinnedMeshes finds no " + std::string(HeroFigure::kParts[p]) +
                           " mesh on the hero (a missing target): give the hero his own " + HeroFigure::kParts[p]);
    std::string path;
    // Climbs from the renderer to the root and puts each name in front: an object B under A gives
    // "B", then "A/B". The root's own name is left out, because Node puts its prefix there.
    for (const engine::GameObject* o = &target->gameObject(); o && o != root; o = o->parent()) path = o->name() + (path.empty() ? "" : "/" + path);
    hero.targets[p] = path;
  }
  return hero;
}

// Needs a hero that has been through CompileHero, whose targets fill in the loader's fields. The
// empty prefix makes all paths relative to the figure itself.
engine::ObjectTemplate HeroCompiler::HeroTemplate(const HeroFigure& hero) {
  return engine::TemplateFromJson(hero.Node(json::array({0, 0}), ""), hero.sourceFile);
}

// A skin has no bone positions of its own: it takes the hero's rig and only renames the bones. The
// name and picture are set before the remaining checks, so they count only when the call returns
// normally. The meshes come first in the result and the template last.
std::vector<engine::BundleAsset> HeroCompiler::CompileSkin(const json& source, const HeroFigure& hero, const std::string& origin,
                                                           std::string& name, std::string& picture) {
  FieldReader r(source, origin);
  name = r.Text("name");
  if (name.empty() || name.size() > engine::ContentBundle::kMaxNameLength || name.find('/') != std::string::npos)
    r.Fail("name", "must be a model name of 1 to 200 bytes without '/'");
  picture = r.Text("picture");
  if (!engine::IsPlainFileName(picture)) r.Fail("picture", "must be a sprite name of hero/sprites.json ([A-Za-z0-9._-]+, not starting with '.')");
  r.Text("about", "");
  const std::string prefix = r.Text("rigPrefix", "");
  if (!prefix.empty() && (prefix.back() != ':' || prefix.find('/') != std::string::npos))
    r.Fail("rigPrefix", "must end with ':' and hold no '/' (\"mixamorig:\")");
  const bool lower = r.Bool("lowerCaseRig", false);
  // With the prefix "mixamorig:" and lower case on, the hero's bone "Hips" becomes
  // "mixamorig:hips". Only A to Z are changed. The skin's source still names bones as the hero
  // does, since ReadPart looks them up in his rig.
  auto boneName = [&](int b) {
    std::string n = hero.rig[static_cast<std::size_t>(b)].name;
    if (lower)
      for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return prefix + n;
  };
  std::optional<HeroPart> parts[5];
  FieldReader partsReader = r.Object("parts");
  for (std::size_t p = 0; p < 5; ++p) {
    const char* key = HeroFigure::kParts[p];
    const json& v = partsReader.Require(key);
    if (v.is_null()) continue;
    if (v.is_string()) {
      if (v != "hero") partsReader.Fail(key, "must be a part, null for none, or \"hero\" for the hero's own");
      if (!hero.parts[p]) partsReader.Fail(key, "is \"hero\", but the hero has no " + std::string(key));
      // Copies the shape only; its mesh is built anew below under the skin's mesh name and bone
      // names.
      parts[p] = hero.parts[p];
      continue;
    }
    FieldReader part = partsReader.Object(key);
    parts[p] = ReadPart(part, hero.rig);
    part.Finish();
  }
  partsReader.Finish();
  r.Finish();
  std::vector<engine::BundleAsset> assets;
  FigureShape shape{hero.rig, boneName, name + " ", parts, hero.faces, false};
  // FigureChildren appends the meshes to assets while this value is being built, so the template
  // has to be pushed afterwards to come last.
  json model = {{"name", name}, {"rect", Rect(json::array({0, 0}), hero.width, hero.height)}, {"children", FigureChildren(shape, "", &assets)}};
  assets.push_back({name, "template", std::move(model)});
  return assets;
}

// Only a FieldError is turned into a fault; any other exception leaves the function.
HeroSources HeroCompiler::CompileDirectory(const std::filesystem::path& dir, std::vector<PackFault>& faults) {
  HeroSources out;
  const std::filesystem::path heroFile = dir / "hero" / "hero.json";
  try {
    out.hero = CompileHero(engine::ParseStrictJson(ReadFile(heroFile), heroFile.string()), heroFile.string());
  } catch (const FieldError& e) {
    faults.push_back(PackFault::Of(e, "hero"));
    return out;
  }
  std::set<std::string> names;
  for (const auto& file : JsonFiles(dir / "hero" / "skins")) {
    try {
      std::string name, picture;
      auto assets = CompileSkin(engine::ParseStrictJson(ReadFile(file), file.string()), *out.hero, file.string(), name, picture);
      // Thrown inside the try, so it is reported like any other fault of this skin. The file that
      // sorts first keeps the name, and a skin that failed to compile does not reserve one.
      if (!names.insert(name).second) throw FieldError(file.string(), "name", "'" + engine::Excerpt(name) + "' is the name of another skin's model");
      // Nothing is stored until every check has passed, which keeps skins, pictures and skinFiles
      // in step: the same index means the same skin in all three.
      out.skins.push_back(name);
      out.pictures.push_back(picture);
      out.skinFiles.push_back(file.string());
      out.skinAssets.insert(out.skinAssets.end(), assets.begin(), assets.end());
    } catch (const FieldError& e) {
      faults.push_back(PackFault::Of(e, "-"));
    }
  }
  // Reported only when there are no other faults, so that a directory whose skins all failed is
  // not also called empty. Faults the caller had in the list beforehand suppress it too.
  if (out.skins.empty() && faults.empty()) faults.push_back({(dir / "hero" / "skins").string(), "-", "-", "holds no skin models (*.json)"});
  return out;
}

}  // namespace tools
