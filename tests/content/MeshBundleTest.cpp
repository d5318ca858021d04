// Skinned meshes in content bundles: the "mesh" kind (format 3), the SkinnedMeshRenderer
// component that shows one on a template's bones, and what the reader refuses.
#include <gtest/gtest.h>

#include <functional>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "content/LevelSO.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/MeshJson.h"
#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "support/BundleParts.h"

using namespace engine;
using nlohmann::json;

namespace {

// Handed to every read below. A refusal must open with it, followed by a colon and a space, which
// is what the last test compares against.
const std::string kOrigin = "packs/pack-7";

// Four vertices, two triangles and two bones. Each bind pose is 16 numbers column by column, so
// the y translation sits at index 13. It undoes the bone's rest height in Figure(): Neck stands at
// 90 and Head 20 above it at 110, hence -90 and -110. Vertex 2 is split evenly between both bones
// and vertex 3 hangs on Neck alone. The refusal cases rely on these counts.
json CapMesh() {
  return json::parse(R"({
    "vertices": [[-10, 120, 0], [10, 120, 0], [0, 140, 0], [0, 100, 0]],
    "triangles": [0, 1, 2, 0, 3, 1],
    "bones": ["Head", "Neck"],
    "bindposes": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-110,0,1], [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-90,0,1]],
    "weights": [[[0, 1]], [[0, 1]], [[0, 0.5], [1, 0.5]], [[1, 1]]],
    "color": [0.8, 0.1, 0.1, 1]})");
}

// Object paths start below the root, so they begin with "Hero" and never with "Scene". The cap's
// bone list has a null in the middle to test an empty slot, and Bare has no fields at all to test
// the defaults. The cap must stay second under Hero, because the refusal cases reach it by index.
json Figure() {
  return json::parse(R"({
    "name": "Scene",
    "children": [
      {"name": "Hero", "children": [
        {"name": "Hips", "children": [{"name": "Neck", "position": [0, 90, 0], "children": [{"name": "Head", "position": [0, 20, 0]}]}]},
        {"name": "Cap", "active": false, "components": [{"type": "SkinnedMeshRenderer", "fields": {
          "mesh": "Cap mesh", "bones": ["Hero/Hips/Neck/Head", null, "Hero/Hips/Neck"], "rootBone": "Hero/Hips"}}]},
        {"name": "Bare", "components": [{"type": "SkinnedMeshRenderer"}]}]}]})");
}

// The innermost braces make an object, since each pair starts with a string, and the pair of
// braces around it makes a list holding that one stage. Dropping one level would turn "stages"
// into an object and break stages[0].
json Level() { return {{"stages", {{{"pdIntro", "Scene"}, {"questText", "?"}}}}}; }

// The order matters: the refusal cases edit the template as entry 1 and the mesh as entry 2, and
// one expected message names assets[2].
std::vector<BundleAsset> Pack() { return {{"Level 1", "level", Level()}, {"Scene", "template", Figure()}, {"Cap mesh", "mesh", CapMesh()}}; }

struct MeshBundleTest : ::testing::Test {
  // GoogleTest runs this once, before the first test of the fixture, so the registrations are in
  // place before a pack is read.
  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    RegisterLevelAssetKind();
  }
};

TEST_F(MeshBundleTest, AMeshReadsWholeAndTheLevelsTemplatesShowItOnTheirBones) {
  auto bundle = ContentBundle::Read(ContentBundle::Write(Pack()), kOrigin);
  // This reference is kept past Unload() so that the renderer's mesh can be compared with it by
  // identity.
  MeshRef mesh = bundle->FindMesh("Cap mesh");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(bundle->KindOf("Cap mesh"), "mesh");
  EXPECT_EQ(mesh->name, "Cap mesh");
  ASSERT_EQ(mesh->vertices.size(), 4u);
  EXPECT_EQ(mesh->vertices[2], (Vec3{0, 140, 0}));
  EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2, 0, 3, 1}));
  EXPECT_EQ(mesh->boneNames, (std::vector<std::string>{"Head", "Neck"}));
  ASSERT_EQ(mesh->bindposes.size(), 2u);
  EXPECT_EQ(mesh->bindposes[1][13], -90);
  ASSERT_EQ(mesh->boneWeights.size(), 4u);
  // The JSON pair [1, 0.5] is the second influence of vertex 2, so it lands in slot 1 of both
  // arrays: bone 1 here, its weight in the next check.
  EXPECT_EQ(mesh->boneWeights[2].bones[1], 1);
  EXPECT_FLOAT_EQ(mesh->boneWeights[2].weights[1], 0.5f);
  EXPECT_FLOAT_EQ(mesh->boneWeights[3].weights[0], 1);
  EXPECT_EQ(mesh->color, (Color{0.8f, 0.1f, 0.1f, 1}));
  EXPECT_EQ(bundle->FindSprite("Cap mesh"), nullptr) << "a mesh is not a sprite";
  // The name exists but belongs to a template, so asking for it as a mesh gives null.
  EXPECT_EQ(bundle->LoadAsset<Mesh>("Scene"), nullptr);

  // The level keeps the pack's meshes, as it keeps its sprites, after the pack is unloaded.
  auto level = bundle->LoadAsset<LevelSO>("Level 1");
  ASSERT_TRUE(level && level->findMesh);
  // Unloading has to come before Instantiate. From here on the mesh can be found only through the
  // lookups the level holds, which is what this half of the test proves.
  bundle->Unload();
  World world;
  GameObject* root = ComponentRegistry::Instantiate(world, *level->stages[0].pdIntro, nullptr, level->findSprite, level->findMesh);
  // The template marks Cap inactive, so this also needs Find and GetComponent to reach inactive
  // objects.
  auto* cap = root->Find("Hero/Cap")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->sharedMesh, mesh) << "every renderer shows the one shared mesh";
  ASSERT_EQ(cap->bones.size(), 3u);
  // Bones are compared as pointers: each path must resolve to the object in this very instance, in
  // the order the template lists them.
  EXPECT_EQ(cap->bones[0].get(), root->Find("Hero/Hips/Neck/Head"));
  EXPECT_EQ(cap->bones[1].get(), nullptr) << "null is an empty slot";
  EXPECT_EQ(cap->bones[2].get(), root->Find("Hero/Hips/Neck"));
  EXPECT_EQ(cap->rootBone.get(), root->Find("Hero/Hips"));
  // With no fields given, the component must still be created, with no mesh, bones or root bone.
  auto* bare = root->Find("Hero/Bare")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->sharedMesh, nullptr);
  EXPECT_TRUE(bare->bones.empty());
  EXPECT_FALSE(bare->rootBone);
}

TEST_F(MeshBundleTest, TheWriterKeepsEveryFieldOfAMesh) {
  Mesh m = MeshFromJson(CapMesh(), "Cap mesh", kOrigin);
  Mesh back = MeshFromJson(MeshToJson(m), "Cap mesh", kOrigin);
  EXPECT_EQ(back.vertices, m.vertices);
  EXPECT_EQ(back.triangles, m.triangles);
  EXPECT_EQ(back.boneNames, m.boneNames);
  EXPECT_EQ(back.bindposes, m.bindposes);
  // Stops the test on a size mismatch, so the loop below can't index past the end of the shorter
  // list.
  ASSERT_EQ(back.boneWeights.size(), m.boneWeights.size());
  for (std::size_t i = 0; i < m.boneWeights.size(); ++i) {
    EXPECT_EQ(back.boneWeights[i].bones, m.boneWeights[i].bones) << i;
    EXPECT_EQ(back.boneWeights[i].weights, m.boneWeights[i].weights) << i;
  }
  EXPECT_EQ(back.color, m.color);
  // 0.8 held as a float and widened to double is about 0.800000012, which is not equal to the
  // parsed 0.8. The comparison passes only if the writer shortens the number.
  EXPECT_EQ(MeshToJson(m).at("color"), json::parse("[0.8, 0.1, 0.1, 1]")) << "floats written as the short decimals they came from";
  EXPECT_TRUE(back.colors.empty());
  EXPECT_FALSE(MeshToJson(m).contains("colors")) << "a flat mesh writes no vertex colours";

  // Vertex colours (an outline's ink, light from above) go round whole.
  json coloured = CapMesh();
  // One colour per vertex, four in all, with different values so that a swapped entry or channel
  // would show.
  coloured["colors"] = json::parse("[[0.17, 0.13, 0.2, 1], [1, 1, 1, 0.5], [0, 0.25, 0.5, 1], [0.3, 0.3, 0.3, 1]]");
  Mesh lit = MeshFromJson(coloured, "Cap mesh", kOrigin);
  ASSERT_EQ(lit.colors.size(), 4u);
  EXPECT_EQ(lit.colors[1], (Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(MeshToJson(lit).at("colors"), coloured["colors"]);
  EXPECT_EQ(MeshFromJson(MeshToJson(lit), "Cap mesh", kOrigin).colors, lit.colors);
}

TEST_F(MeshBundleTest, BadMeshesAndRenderersAreRefusedSayingWhatAndWhere) {
  // Each call starts from a fresh pack, so a case carries one fault and can't affect the next.
  // Write runs while the table is being built, outside the try below, so it must let the bad data
  // through for Read to refuse.
  auto mesh = [](std::function<void(json&)> edit) {
    auto assets = Pack();
    edit(assets[2].data);
    return ContentBundle::Write(assets);
  };
  auto renderer = [](std::function<void(json&)> edit) {
    auto assets = Pack();
    // This walks to the fields of Hero/Cap's renderer, the same path the expected messages spell
    // out.
    edit(assets[1].data["children"][0]["children"][1]["components"][0]["fields"]);
    return ContentBundle::Write(assets);
  };
  // Takes the JSON of a good pack and joins it again under version 2, leaving the mesh itself
  // valid.
  const std::string format2 = testing_support::JoinBundle({2, testing_support::SplitBundle(ContentBundle::Write(Pack())).json, ""});
  struct Case {
    const char* label;
    std::string bytes;
    // Only the start of the message is compared, so a case may stop early, as the one for 1e39
    // does before the bounds. That number is past the largest float, about 3.4e38. Other cases sit
    // just over a limit: index 4 with four vertices, or a seventh index after six.
    std::string said;  // after "<origin>: "
  } cases[] = {
      {"no vertices", mesh([](json& m) { m.erase("vertices"); }), "Cap mesh: vertices: is missing"},
      {"a vertex of two numbers", mesh([](json& m) { m["vertices"][1] = {1, 2}; }), "Cap mesh: vertices[1]: must be a point [x, y, z]"},
      {"a triangle past the vertices", mesh([](json& m) { m["triangles"][4] = 4; }),
       "Cap mesh: triangles[4]: must be a whole number from 0 to 3, not 4"},
      {"half a triangle", mesh([](json& m) { m["triangles"].push_back(0); }), "Cap mesh: triangles: holds 7 indices; a triangle takes three"},
      {"an unnamed bone", mesh([](json& m) { m["bones"][1] = ""; }), "Cap mesh: bones[1]: must be a bone name"},
      {"a bind pose short", mesh([](json& m) { m["bindposes"].erase(1); }),
       "Cap mesh: bindposes: holds 1 bind poses for 2 bones; there is one per bone"},
      {"a bind pose of 15 numbers", mesh([](json& m) { m["bindposes"][0].erase(15); }),
       "Cap mesh: bindposes[0]: must be a matrix of 16 numbers, column by column"},
      {"a vertex without weights", mesh([](json& m) { m["weights"].erase(3); }),
       "Cap mesh: weights: holds 3 entries for 4 vertices; there is one per vertex"},
      {"a weight on a bone the mesh lacks", mesh([](json& m) { m["weights"][1][0][0] = 2; }),
       "Cap mesh: weights[1][0][0]: must be a whole number from 0 to 1, not 2"},
      {"five influences", mesh([](json& m) { m["weights"][0] = {{0, 0.2}, {0, 0.2}, {0, 0.2}, {1, 0.2}, {1, 0.2}}; }),
       "Cap mesh: weights[0]: must be a list of 1 to 4 [bone, weight] pairs"},
      {"weights all zero", mesh([](json& m) { m["weights"][0] = {{0, 0}}; }), "Cap mesh: weights[0]: weights that are all 0 tie the vertex to no bone"},
      {"a negative weight", mesh([](json& m) { m["weights"][0][0][1] = -0.5; }), "Cap mesh: weights[0][0][1]: must be a number from 0 to 1"},
      {"a vertex without its colour", mesh([](json& m) { m["colors"] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}; }),
       "Cap mesh: colors: holds 3 colours for 4 vertices; there is one per vertex"},
      {"a colour of three numbers", mesh([](json& m) { m["colors"] = {{1, 1, 1, 1}, {1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}; }),
       "Cap mesh: colors[1]: must be a colour [r, g, b, a]"},
      {"a colour past 1", mesh([](json& m) { m["colors"] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 2, 1, 1}, {1, 1, 1, 1}}; }),
       "Cap mesh: colors[2][1]: must be a number from 0 to 1"},
      {"a misspelt field", mesh([](json& m) { m["colour"] = m["color"]; }), "Cap mesh: -: unknown field 'colour'"},
      {"a coordinate beyond float", mesh([](json& m) { m["vertices"][0][0] = 1e39; }), "Cap mesh: vertices[0][0]: must be a number from"},
      {"a mesh in a format-2 file", format2, "Cap mesh: assets[2].kind: 'mesh' needs format 3; this file says format 2"},
      {"a bone that is no object of the template", renderer([](json& f) { f["bones"][0] = "Hero/Hips/Tail"; }),
       "Scene: children[0].children[1].components[0].fields.bones[0]: names 'Hero/Hips/Tail', which is not an object path of the template"},
      {"a bone that is a number", renderer([](json& f) { f["bones"][0] = 3; }),
       "Scene: children[0].children[1].components[0].fields.bones[0]: must be an object path of the template, or null for an empty slot"},
      {"a root bone nowhere", renderer([](json& f) { f["rootBone"] = "Hips"; }),
       "Scene: children[0].children[1].components[0].fields.rootBone: names 'Hips', which is not an object path of the template"},
      {"a renderer without a mesh name", renderer([](json& f) { f["mesh"] = ""; }),
       "Scene: children[0].children[1].components[0].fields.mesh: must name a mesh"},
      {"a misspelt renderer field", renderer([](json& f) { f["bone"] = f["bones"]; }),
       "Scene: children[0].children[1].components[0].fields: unknown field 'bone'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Only BundleError counts as a refusal; an exception of another type leaves the loop and fails
    // the test.
    try {
      ContentBundle::Read(c.bytes, kOrigin);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const BundleError& e) {
      const std::string what = e.what();
      // The 2 is the length of ": ". For "no vertices" that is 12 + 2 + 30, so the first 44
      // characters must match. A shorter message is taken whole by substr and simply fails to
      // match.
      EXPECT_EQ(what.substr(0, kOrigin.size() + 2 + c.said.size()), kOrigin + ": " + c.said) << what;
    }
  }
}

}  // namespace
