// The hero and the skins as content: the hero every scene of the shipped packs carries (his rig,
// his five parts, the loader's targets found at pack build, his bones animated by the scenes'
// timelines), the six shipped skins' models, and what the content tool and the game's start refuse.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/GameConfig.h"
#include "app/scene/SkinsBuilder.h"
#include "content/LevelSO.h"
#include "economy/AnimationSkinLoader.h"
#include "economy/SkinManager.h"
#include "economy/SkinModels.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/TemplateJson.h"
#include "engine/render/SceneView.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/World.h"
#include "engine/timeline/TimelinePlayer.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"
#include "support/TestSkins.h"
#include "tools/PackTool.h"
#include "tools/SpritePictures.h"
#include "support/BundleParts.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tools::PackTool;

const fs::path kSource = TOBIN_SOURCE_DIR;
const fs::path kPictures = fs::path(TOBIN_BINARY_DIR) / "pictures";

// A file that cannot be opened gives an empty string, not an error, so a wrong path shows up later
// as a failed parse or comparison.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folders first, since an ofstream creates none. The unnamed stream is closed
// when the statement ends, so the file is complete for whoever reads it next.
void WriteAll(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Result {
  int status;
  std::string out, err;
};

// Runs the content tool inside the test process with its two output streams captured, so a test
// can compare the status and the exact fault lines without starting a program.
Result Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = PackTool::Run(args, out, err);
  return {status, out.str(), err.str()};
}

// The shipped sources built once into a folder: every pack, and the built-in files with the
// skins' models.
class ShippedBuild : public ::testing::Test {
 public:
  // Building every pack is done once for the suite and the folder is shared, so the tests must
  // leave the built packs and models as they are. The content kinds are registered before the tool
  // runs.
  static void SetUpTestSuite() {
    PackTool::RegisterContentKinds();
    dir_ = new testing_support::TempDir;
    auto r = Tool({"build", "--sources", (kSource / "story").string(), "--pictures", kPictures.string(), "--table",
                   (kSource / "assets/game.json").string(), "--out", (dir_->path() / "packs").string(), "--included-out",
                   (dir_->path() / "assets").string()});
    // An assertion in the suite's set-up only leaves this function. The tool's own fault lines are
    // printed with it, as the tests that follow would fail merely for want of files.
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path Dir() { return dir_->path(); }
  // Parses the file anew at each call, so a test gets a bundle of its own.
  static std::shared_ptr<engine::ContentBundle> Read(const fs::path& file) {
    return engine::ContentBundle::Read(ReadAll(file), file.string());
  }

 private:
  static testing_support::TempDir* dir_;
};
testing_support::TempDir* ShippedBuild::dir_ = nullptr;

// Looks at direct children only and gives the first of that name, or null. The pointer leads into
// the node passed in, which must outlive it and stay unchanged.
const json* Child(const json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (auto& c : node.at("children"))
    if (c.at("name") == name) return &c;
  return nullptr;
}

// Six skins a player tells apart: no two alike in the colours and shapes of their parts, and the
// rigs name their bones in the ways the binding must forgive.
TEST_F(ShippedBuild, TheSkinsModelsHoldSixVisiblyDifferentSkinsOfTheCatalogue) {
  auto models = Read(Dir() / "assets/skins");
  auto catalogue = app::GameConfig::Load(kSource / "assets/game.json").skins;
  ASSERT_EQ(catalogue.skins.size(), 6u);
  EXPECT_TRUE(SkinModels::Check(*models, catalogue.skins).empty());
  engine::World world;
  std::set<std::string> looks;
  std::set<std::string> rootNames;
  for (std::size_t i = 0; i < catalogue.skins.size(); ++i) {
    auto tmpl = models->FindTemplate(catalogue.skins[i]);
    ASSERT_TRUE(tmpl) << catalogue.skins[i];
    // The model is made without a parent. Its meshes are found through the bundle's own finder,
    // which the look below needs for colours and vertex counts.
    engine::GameObject* model = engine::ComponentRegistry::Instantiate(world, *tmpl, nullptr, {}, models->MeshFinder());
    SkinStruct s;
    // The addresses are given in the order cap, head, body, trousers, shoes. A part the model does
    // not have is left null, which the loop below allows for.
    AnimationSkinLoader::FindPartMeshes(model, {&s.cap, &s.head, &s.body, &s.trousers, &s.shoes});
    std::string look;
    // The look is a text of colour and vertex count for the cap, body and trousers in turn. Head
    // and shoes are left out, so two skins differing only there would count as alike.
    for (auto* part : {&s.cap, &s.body, &s.trousers}) {
      if (!*part) {
        // A missing part still takes its place in the text, so a skin without a cap cannot be
        // confused with one without trousers.
        look += "none;";
        continue;
      }
      const engine::Mesh& m = *(*part)->sharedMesh;
      look += std::to_string(m.color.r) + "," + std::to_string(m.color.g) + "," + std::to_string(m.color.b) + "/" +
              std::to_string(m.vertices.size()) + ";";
    }
    looks.insert(look);
    ASSERT_TRUE(s.body && s.body->rootBone);
    rootNames.insert(s.body->rootBone->name());
  }
  // Six looks went in, and a set drops duplicates, so a size of six means that no two were equal.
  EXPECT_EQ(looks.size(), 6u) << "every skin looks like no other";
  EXPECT_TRUE(rootNames.count("Hips") && rootNames.count("mixamorig:Hips") && rootNames.count("hips")) << "plain, prefixed and lower-case rigs";
}

// Every scene that shows the hero carries the same figure: his rig, his five parts on meshes of
// the pack, the loader's five targets as the authoring step found them, and swings of his bones.
TEST_F(ShippedBuild, EveryScenesHeroIsTheSkinnedFigureWithHisTargetsFoundAndHisBonesAnimated) {
  auto pack = Read(Dir() / "packs/pack-01");
  for (const char* mesh : {"Hero cap", "Hero head", "Hero body", "Hero trousers", "Hero shoes"}) EXPECT_TRUE(pack->FindMesh(mesh)) << mesh;
  int heroes = 0, walking = 0;
  for (auto& name : pack->AssetNames()) {
    auto t = pack->FindTemplate(name);
    if (!t) continue;
    // The JSON form shows references as paths, so the loader's targets can be compared as text
    // without building the scene.
    json j = engine::TemplateToJson(*t);
    const json* hero = Child(j, "Hero");
    // Only a Hero directly under the scene's root counts. Assets without one are passed over, and
    // the count after the loop makes sure that the rest were not passed over too.
    if (!hero) continue;
    ++heroes;
    SCOPED_TRACE(name);
    // Stays null when the hero has no loader, so the comparison below fails rather than being
    // skipped. The whole object is compared, so an extra field fails it as well.
    json loader;
    for (auto& c : hero->at("components"))
      if (c.at("type") == "AnimationSkinLoader") loader = c.at("fields");
    EXPECT_EQ(loader, json({{"capSkinnedMeshRenderer", "Hero/Cap"},
                            {"headSkinnedMeshRenderer", "Hero/Head"},
                            {"bodySkinnedMeshRenderer", "Hero/Body"},
                            {"trousersSkinnedMeshRenderer", "Hero/Trousers"},
                            {"shoesSkinnedMeshRenderer", "Hero/Shoes"},
                            {"drifterTransform", "Hero"}}));
    ASSERT_TRUE(Child(*hero, "Hips"));
    // Holds the bones that the scene's timelines move. Several curves on one bone, say for
    // different properties, count once.
    std::set<std::string> swung;
    for (auto& c : t->components)
      if (c.type == "TimelinePlayer")
        for (auto& curve : c.fields.at("timeline").value("curves", json::array()))
          if (curve.at("target").get<std::string>().starts_with("Hero/Hips")) swung.insert(curve.at("target"));
    EXPECT_FALSE(swung.empty()) << "his bones move in every scene he is in";
    // A set counts a name as 0 or 1, so this adds up the scenes in which the left leg swings, not
    // the curves.
    walking += swung.count("Hero/Hips/LeftUpLeg");
  }
  // A lower bound lets scenes be added freely, while still failing if the loop found hardly any
  // heroes to check.
  EXPECT_GT(heroes, 20);
  EXPECT_GT(walking, 0) << "and his legs swing where he walks";
}

// A scene of the pack played with a catalogue: the hero wears the worn skin, bound to his own
// bones, his cap is hidden by a skin without one, and the timeline bends his mesh as it plays.
class HeroInPlay : public testing_support::RuntimeFixture {
 protected:
  static void SetUpTestSuite() { PackTool::RegisterContentKinds(); }
  // The first pack as the build makes it from the shipped sources.
  static std::shared_ptr<engine::ContentBundle> FirstPack() {
    std::vector<tools::PackFault> faults;
    auto sources = tools::LevelSourceCompiler::CompileDirectory(kSource / "story", faults);
    tools::SpritePictures::Load(sources, kSource / "story", kPictures, faults);
    EXPECT_TRUE(faults.empty()) << faults.front().Line();
    auto table = PackTable::Read(kSource / "assets/game.json");
    return engine::ContentBundle::Read(engine::ContentBundle::Write(PackTool::PackAssets(table.packs[0], sources, "game.json", faults)), "pack-01");
  }
  // The shipped skins, skin 3 worn (bare-headed, its rig prefixed "Skin3:").
  void WearSkinThree() {
    auto models = testing_support::ShippedSkinModels();
    auto catalogue = app::GameConfig::Load(kSource / "assets/game.json").skins;
    runtime->prefs.SetInt("SkinStatus0", 1);
    runtime->prefs.SetInt("SkinStatus3", 2);
    engine::SceneBuilder b(world());
    app::BuildSkins(b, catalogue, *models);
  }
};

TEST_F(HeroInPlay, ASceneOfThePackDressesItsHeroInTheWornSkinAndItsTimelineMovesHisBones) {
  auto pack = FirstPack();
  auto level = pack->LoadAsset<LevelSO>("Level 1");
  ASSERT_TRUE(level);
  WearSkinThree();
  // Level 1's second intro, where he walks to the kiosk (in the first he wakes on his bench).
  engine::GameObject* scene = engine::ComponentRegistry::Instantiate(world(), *level->stages[1].pdIntro, nullptr, level->findSprite, level->findMesh);
  auto* loader = scene->Find("Hero")->GetComponent<AnimationSkinLoader>();
  ASSERT_TRUE(loader && loader->bodySkinnedMeshRenderer && loader->capSkinnedMeshRenderer);
  EXPECT_EQ(loader->bodySkinnedMeshRenderer->sharedMesh->name, "Hero body") << "as the pack made him";
  scene->GetComponent<engine::TimelinePlayer>()->Play();
  Frames(1);
  EXPECT_EQ(loader->bodySkinnedMeshRenderer->sharedMesh->name, "Skin 3 body");
  EXPECT_EQ(loader->trousersSkinnedMeshRenderer->sharedMesh->name, "Skin 3 trousers");
  EXPECT_EQ(loader->shoesSkinnedMeshRenderer->sharedMesh->name, "Hero shoes") << "his shoes stay his";
  EXPECT_FALSE(loader->capSkinnedMeshRenderer->gameObject().activeSelf()) << "skin 3 has no cap";
  for (auto& bone : loader->bodySkinnedMeshRenderer->bones) {
    ASSERT_TRUE(bone) << "every bone of the skin's body found on the hero";
    EXPECT_TRUE(bone->Path().starts_with(scene->Path() + "/Hero/Hips")) << bone->Path();
  }
  // His left leg's swing bends his trousers: a vertex on the thigh moves between two frames.
  auto thigh = [&] {
    engine::DrawList list = engine::SceneView(world()).Build();
    for (auto& item : list.items)
      if (item.source == loader->trousersSkinnedMeshRenderer.get()) {
        const auto& draw = std::get<engine::MeshDraw>(item.content);
        // The first point of the first thigh piece: after the hips' outline and fill (four points
        // each) and the thigh's own outline.
        const engine::BoneWeight& w = draw.mesh->boneWeights[12];
        return draw.bones.at(static_cast<std::size_t>(w.bones[0])).MultiplyPoint(draw.mesh->vertices[12]);
      }
    return engine::Vec3{1e9f, 1e9f, 0};
  };
  const engine::Vec3 before = thigh();
  Wait(0.2);
  const engine::Vec3 after = thigh();
  EXPECT_LT(before.x, 1e8f);
  EXPECT_GT(std::abs(after.x - before.x) + std::abs(after.y - before.y), 0.5f) << "the timeline moves his bones";

  // He is the star of the scene: drawn well over twice his 330 points tall (his rig's root grown
  // by hero.json's scale), filling his rectangle from his boots to his cap, whatever skin he wears,
  // and every part is ringed in the story's ink.
  for (int skin : {1, 3}) {
    SkinManager::instance->EnableSkin(skin);
    SCOPED_TRACE("skin " + std::to_string(skin));
    const engine::GameObject* hero = scene->Find("Hero");
    engine::DrawList list = engine::SceneView(world()).Build();
    float low = 1e9f, high = -1e9f, rectLow = 0, rectHeight = 0;
    int parts = 0;
    for (auto& item : list.items) {
      const auto* draw = std::get_if<engine::MeshDraw>(&item.content);
      if (!draw || item.object->parent() != hero) continue;
      ++parts;
      rectHeight = hero->rect.sizeDelta.y;  // his parts stand in the middle of his rectangle
      rectLow = item.rect.Center().y - rectHeight / 2;
      int inked = 0;
      for (std::size_t i = 0; i < draw->mesh->vertices.size(); ++i) {
        const engine::BoneWeight& w = draw->mesh->boneWeights[i];
        const float y = item.rect.Center().y + draw->bones.at(static_cast<std::size_t>(w.bones[0])).MultiplyPoint(draw->mesh->vertices[i]).y;
        low = std::min(low, y), high = std::max(high, y);
        if (i < draw->mesh->colors.size() && draw->mesh->colors[i] == (engine::Color{0x2b / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 1})) ++inked;
      }
      EXPECT_EQ(draw->mesh->colors.size(), draw->mesh->vertices.size()) << item.object->name() << ": lit by vertex colours";
      EXPECT_GT(inked, 0) << item.object->name() << ": outlined";
    }
    EXPECT_GE(parts, 4);
    EXPECT_GT(high - low, 2 * 330.0f) << "drawn from " << low << " to " << high;
    EXPECT_LT(high - low, 3 * 330.0f);
    EXPECT_GT(rectHeight, 2 * 330.0f) << "his rectangle, which the scenes place, grows with him";
    EXPECT_NEAR(low, rectLow, 0.05f * rectHeight) << "his boots on his rectangle's floor";
  }

  // Another skin worn in the middle of the scene dresses him at once, cap and all.
  SkinManager::instance->EnableSkin(1);
  EXPECT_EQ(loader->bodySkinnedMeshRenderer->sharedMesh->name, "Skin 1 body");
  EXPECT_TRUE(loader->capSkinnedMeshRenderer->gameObject().activeSelf());
}

// His looks as the scenes play them: the plain face while he idles, worried through the intro (and
// the question it leaves on screen), happy at a success, sad at a fail; one face drawn at a time,
// with his brows turned to the look; and no skin takes or hides a face.
TEST_F(HeroInPlay, EachScenesMoodSwapsHisFaceDrawingWithHisBrowsAndEverySkinKeepsIt) {
  auto pack = FirstPack();
  for (const char* mesh : {"Hero face neutral", "Hero face worried", "Hero face happy", "Hero face sad"}) EXPECT_TRUE(pack->FindMesh(mesh)) << mesh;
  auto level = pack->LoadAsset<LevelSO>("Level 1");
  ASSERT_TRUE(level);
  WearSkinThree();
  const char* const faces[] = {"FaceNeutral", "FaceWorried", "FaceHappy", "FaceSad"};
  struct Case {
    const char* scene;
    engine::TemplateRef tmpl;
    int face;          // index into faces
    float leftBrow;    // hero.json's turn of his left brow for the look
  } cases[] = {
      {"idle", level->stages[0].pdIntroIdle, 0, 0},
      {"intro", level->stages[0].pdIntro, 1, 16},
      {"success", level->stages[0].pdSuccess, 2, -6},
      {"fail", level->stages[0].pdFail, 3, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(c.tmpl);
    engine::GameObject* scene = engine::ComponentRegistry::Instantiate(world(), *c.tmpl, nullptr, level->findSprite, level->findMesh);
    engine::GameObject* hero = scene->Find("Hero");
    ASSERT_TRUE(hero);
    scene->GetComponent<engine::TimelinePlayer>()->Play();
    Wait(0.5);
    for (int skin : {3, 1}) {
      SkinManager::instance->EnableSkin(skin);
      Frames(1);
      SCOPED_TRACE("skin " + std::to_string(skin));
      std::vector<std::string> drawn;
      for (auto& item : engine::SceneView(world()).Build().items)
        if (item.object->parent() == hero && item.object->name().starts_with("Face")) drawn.push_back(item.object->name());
      EXPECT_EQ(drawn, std::vector<std::string>{faces[c.face]}) << "his one face of the look, drawn";
      const auto* face = hero->Find(faces[c.face])->GetComponent<engine::SkinnedMeshRenderer>();
      ASSERT_TRUE(face && face->sharedMesh);
      EXPECT_EQ(face->sharedMesh->name, std::string("Hero face ") + tools::HeroFigure::kFaces[c.face]) << "no skin re-dresses it";
      ASSERT_FALSE(face->bones.empty());
      EXPECT_EQ(face->bones[0]->name(), "Head") << "it turns with his head";
    }
    const engine::GameObject* brow = hero->Find("Hips/Spine/Chest/Neck/Head/LeftBrow");
    ASSERT_TRUE(brow);
    EXPECT_NEAR(brow->transform.localEulerAngles.z, c.leftBrow, 0.01f) << "his brows turned with the face";
    // The intro's last frame, held while the question is asked, keeps the look.
    if (std::string(c.scene) == "intro") {
      Wait(10);
      EXPECT_TRUE(hero->Find(faces[1])->activeSelf());
      EXPECT_FALSE(hero->Find(faces[0])->activeSelf());
    }
    world().DestroyImmediate(scene);
  }
}

// Each case breaks one thing of the table, the sources or the built models file; the content tool
// says what, where, and exits 1.
TEST_F(ShippedBuild, TheContentToolRefusesCataloguesAndSkinContentTheGameCouldNotUse) {
  const json table = json::parse(ReadAll(kSource / "assets/game.json"));
  const std::string models = ReadAll(Dir() / "assets/skins");
  const testing_support::BundleParts parts = testing_support::SplitBundle(models);
  auto payload = [&] { return json::parse(parts.json); };
  auto framed = [&](const json& p) { return engine::ContentBundle::Write(testing_support::BundleAssets(p, parts.data)); };
  // The renderer of a part of a model: "Skin 3", "Body".
  auto renderer = [](json& p, const std::string& model, const std::string& part) -> json& {
    for (auto& a : p.at("assets"))
      if (a.at("name") == model)
        for (auto& c : a.at("data").at("children"))
          if (c.at("name") == part) return c.at("components")[0].at("fields");
    throw std::out_of_range(model + " " + part);
  };
  struct Case {
    const char* label;
    std::function<void(json& table)> table;
    std::function<std::string()> models;  // the models file given to validate --skins
    std::string fault;                    // the start of the one fault line, "table" and "skins" standing for the files
  };
  std::vector<Case> cases = {
      {"a reward for a skin outside the catalogue", [](json& t) { t["skins"]["skinLevelRewards"][0]["skinIndex"] = 6; }, nullptr,
       "table: skins: skinLevelRewards[0].skinIndex: must be the index of a skin of the catalogue, from 0 to 5"},
      {"a button short", [](json& t) { t["skins"]["buttons"].erase(5); }, nullptr,
       "table: skins: buttons: holds 5 buttons for 6 skins; the skin panel shows one button per skin, in catalogue order"},
      {"a button too many", [](json& t) { t["skins"]["buttons"].push_back(json::object()); }, nullptr,
       "table: skins: buttons: holds 7 buttons for 6 skins"},
      {"a price without its flag", [](json& t) { t["skins"]["buttons"][3]["price"] = 5; }, nullptr,
       "table: skins: buttons[3].price: is set, but needsMoneyToOpen is not true"},
      {"a prize also sold for money", [](json& t) { t["skins"]["buttons"][3] = {{"needsMoneyToOpen", true}, {"price", 100}}; }, nullptr,
       "table: skins: skinLevelRewards[0].skinIndex: skin 3 is the prize of this run of levels, and buttons[3] sells it for money; a "
       "prize is not for sale: leave its button's terms empty (the shop shows it locked at the level that wins it)"},
      {"a prize also behind a level gate", [](json& t) { t["skins"]["buttons"][5] = {{"needsLevelToOpen", true}, {"neededLevelToOpen", 41}}; },
       nullptr, "table: skins: skinLevelRewards[2].skinIndex: skin 5 is the prize of this run of levels, and buttons[5] gates it at a level"},
      {"a reward of no level", [](json& t) { t["skins"]["skinLevelRewards"][1]["skinLevelIndexes"] = json::array(); }, nullptr,
       "table: skins: skinLevelRewards[1].skinLevelIndexes: must list at least one level number"},
      {"a model the file lacks", [](json& t) {
         t["skins"]["skins"].push_back("Skin 6");
         t["skins"]["buttons"].push_back(json::object());
       },
       [&] { return models; }, "skins: Skin 6: -: skin 6 of the catalogue; the file holds no template of that name"},
      {"a part without its root bone", nullptr, [&] {
         json p = payload();
         renderer(p, "Skin 3", "Body").erase("rootBone");
         return framed(p);
       },
       "skins: Skin 3: children[2].components[0].fields.rootBone: the body has no root bone"},
      {"a part missing a bone", nullptr, [&] {
         json p = payload();
         renderer(p, "Skin 1", "Cap")["bones"][0] = nullptr;
         return framed(p);
       },
       "skins: Skin 1: children[1].components[0].fields.bones[0]: the cap is missing its bone 0"},
      {"a part binding fewer bones than its mesh weights", nullptr, [&] {
         json p = payload();
         renderer(p, "Skin 2", "Body")["bones"].erase(0);
         return framed(p);
       },
       "skins: Skin 2: children[3].components[0].fields.bones: the body binds 4 bones; its mesh weights 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::TempDir tmp;
    json t = table;
    if (c.table) c.table(t);
    WriteAll(tmp.path() / "game.json", t.dump());
    std::vector<std::string> args{"validate", "--table", (tmp.path() / "game.json").string(), "--packs", (Dir() / "packs").string()};
    if (c.models) {
      WriteAll(tmp.path() / "skins", c.models());
      args.insert(args.end(), {"--skins", (tmp.path() / "skins").string()});
    }
    auto r = Tool(args);
    EXPECT_EQ(r.status, 1);
    auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    const std::string token = c.fault.substr(0, c.fault.find(": "));
    const std::string expected = (tmp.path() / (token == "table" ? "game.json" : "skins")).string() + c.fault.substr(token.size());
    EXPECT_EQ(lines[0].substr(0, expected.size()), expected);
  }
  // And the sound ones pass, with and without the models file.
  WriteAll(Dir() / "game.json", table.dump());
  EXPECT_EQ(Tool({"validate", "--table", (Dir() / "game.json").string(), "--packs", (Dir() / "packs").string(), "--skins",
                  (Dir() / "assets/skins").string()})
                .status,
            0);
}

// The hero's sources: a hero without a part leaves the loader no target; a skin's piece on a bone
// the rig lacks; a models file bound to a hero with no cap for a skin's cap, or to a skeleton
// missing a bone a skin uses.
// hero.json of a copied story, changed by `edit`.
void EditHero(const fs::path& story, const std::function<void(json&)>& edit) {
  json hero = json::parse(ReadAll(story / "hero/hero.json"));
  edit(hero);
  WriteAll(story / "hero/hero.json", hero.dump(2));
}

TEST_F(ShippedBuild, TheToolRefusesHeroesAndSkinsWhoseBonesOrTargetsAreMissing) {
  struct Case {
    const char* label;
    std::function<void(const fs::path& story)> breakIt;
    std::string fault;  // after "<story>/"
  } cases[] = {
      {"a hero without a cap", [](const fs::path& story) { EditHero(story, [](json& hero) { hero["parts"]["cap"] = nullptr; }); },
       "hero/hero.json: hero: parts.cap: LoadSkinnedMeshes finds no cap mesh on the hero (a missing target)"},
      {"a skin's piece on a bone the rig lacks", [](const fs::path& story) {
         json skin = json::parse(ReadAll(story / "hero/skins/skin-4.json"));
         skin["parts"]["cap"]["pieces"][1]["bone"] = "Bobble";
         WriteAll(story / "hero/skins/skin-4.json", skin.dump(2));
       },
       "hero/skins/skin-4.json: -: parts.cap.pieces[1].bone: no bone 'Bobble' in the hero's rig"},
      {"a concave piece", [](const fs::path& story) {
         json skin = json::parse(ReadAll(story / "hero/skins/skin-1.json"));
         skin["parts"]["cap"]["pieces"][1]["points"] = {{0, 0}, {10, 0}, {5, 2}, {10, 10}, {0, 10}};
         WriteAll(story / "hero/skins/skin-1.json", skin.dump(2));
       },
       "hero/skins/skin-1.json: -: parts.cap.pieces[1].points: must go round a convex outline"},
      {"a skin's picture without its drawing", [](const fs::path& story) { fs::remove(story / "hero/art/skin-3.svg"); },
       "hero/art/skin-3.svg: skin-3: -: missing: every sprite of sprites.json is drawn as art/<sprite>.svg"},
      {"faces without his plain one", [](const fs::path& story) { EditHero(story, [](json& hero) { hero["faces"].erase("neutral"); }); },
       "hero/hero.json: hero: faces.neutral: is missing: the plain face is the one he wears unless a scene's mood swaps it"},
      {"a face on a bone the rig lacks",
       [](const fs::path& story) { EditHero(story, [](json& hero) { hero["faces"]["sad"]["pieces"][0]["bone"] = "Chin"; }); },
       "hero/hero.json: hero: faces.sad.pieces[0].bone: no bone 'Chin' in the hero's rig"},
      {"a look the hero has no face for",
       [](const fs::path& story) { EditHero(story, [](json& hero) { hero["faces"]["angry"] = hero["faces"]["sad"]; }); },
       "hero/hero.json: hero: faces: unknown field 'angry'"},
      {"a skin naming a picture the sprites file lacks", [](const fs::path& story) {
         json skin = json::parse(ReadAll(story / "hero/skins/skin-2.json"));
         skin["picture"] = "skin-9";
         WriteAll(story / "hero/skins/skin-2.json", skin.dump(2));
       },
       "hero/skins/skin-2.json: -: picture: 'skin-9' is not a sprite of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::TempDir tmp;
    fs::copy(kSource / "story", tmp.path() / "story", fs::copy_options::recursive);
    c.breakIt(tmp.path() / "story");
    auto r = Tool({"build", "--sources", (tmp.path() / "story").string(), "--pictures", kPictures.string(), "--table",
                   (kSource / "assets/game.json").string(), "--out", (tmp.path() / "packs").string(), "--included-out",
                   (tmp.path() / "assets").string()});
    EXPECT_EQ(r.status, 1);
    auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].substr(0, (tmp.path() / "story").string().size() + 1 + c.fault.size()), (tmp.path() / "story").string() + "/" + c.fault);
    EXPECT_FALSE(fs::exists(tmp.path() / "assets")) << "nothing is written";
  }

  // The binding to the hero, as the build checks it: a hero whose cap has no target, and a hero
  // whose skeleton lacks the bone every skin's trousers hang from.
  std::vector<tools::PackFault> faults;
  auto sources = tools::HeroCompiler::CompileDirectory(kSource / "story", faults);
  ASSERT_TRUE(faults.empty() && sources.hero);
  auto catalogue = app::GameConfig::Load(kSource / "assets/game.json").skins;
  const std::string file = engine::ContentBundle::Write(sources.skinAssets);
  tools::HeroFigure noCap = *sources.hero;
  noCap.targets[0].clear();
  auto lines = PackTool::CheckSkinModels(file, "skins", catalogue, &noCap);
  ASSERT_EQ(lines.size(), 5u) << "every skin with a cap";
  EXPECT_EQ(lines[0].Line(), "skins: Skin 0: children[1].components[0].fields: the hero has no cap to take this part (no target)");
  tools::HeroFigure noLeftLeg = *sources.hero;
  for (auto& bone : noLeftLeg.rig)
    if (bone.name == "LeftUpLeg") bone.name = "LeftThigh";
  lines = PackTool::CheckSkinModels(file, "skins", catalogue, &noLeftLeg);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].Line(), "skins: Skin 0: children[4].components[0].fields.bones[1]: bone 'LeftUpLeg' matches no bone of the hero's skeleton");
  EXPECT_TRUE(PackTool::CheckSkinModels(file, "skins", catalogue, &*sources.hero).empty());
}

// The game refuses to start on a models file it cannot use, naming it, and on a catalogue whose
// buttons and skins differ, naming the field.
TEST(SkinModelsAtStart, ABadModelsFileOrCatalogueStopsTheStartWithWhatIsWrong) {
  // This test stands outside the fixtures that register the content kinds, so it does so itself
  // and can run alone.
  PackTool::RegisterContentKinds();
  testing_support::TempDir assets;
  auto catalogue = app::GameConfig::Load(kSource / "assets/game.json").skins;
  try {
    // The folder is still empty, so the models file is missing. The failure after the call is
    // reached only if nothing was thrown, and an exception of another type fails the test as well.
    app::LoadSkinModels(assets.path(), catalogue);
    ADD_FAILURE() << "a missing file was accepted";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(std::string(e.what()), (assets.path() / "skins").string() + ": -: -: cannot be read (the skins' models, built by tobin-pack build --included-out)");
  }
  WriteAll(assets.path() / "skins", testing_support::ShippedSkinModelsFile());
  // The shipped file is accepted first, so the refusal that follows can only come from the renamed
  // skin.
  EXPECT_NO_THROW(app::LoadSkinModels(assets.path(), catalogue));
  // The file is unchanged and only the catalogue asks for another name. The message gives both
  // that name and its index, 2.
  catalogue.skins[2] = "Skin 9";
  try {
    app::LoadSkinModels(assets.path(), catalogue);
    ADD_FAILURE() << "a model the file lacks was accepted";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(std::string(e.what()), (assets.path() / "skins").string() + ": Skin 9: -: skin 2 of the catalogue; the file holds no template of that name");
  }
  // Sound models without the skins' pictures.
  catalogue = app::GameConfig::Load(kSource / "assets/game.json").skins;
  // Written straight from the compiled skin sources, so the models are there but the pictures are
  // not. A picture is looked up under the skin's name followed by " picture".
  WriteAll(assets.path() / "skins", engine::ContentBundle::Write(testing_support::ShippedHeroSources().skinAssets));
  try {
    app::LoadSkinModels(assets.path(), catalogue);
    ADD_FAILURE() << "a models file without pictures was accepted";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(std::string(e.what()), (assets.path() / "skins").string() +
                                         ": Skin 0 picture: -: skin 0 of the catalogue has no picture: the file holds no sprite of that name with PNG bytes");
  }

  json game = json::parse(ReadAll(kSource / "assets/game.json"));
  // Leaves 5 buttons for 6 skins. Here the table's own loader must refuse it, with the field's
  // path as a separate value beside the message.
  game["skins"]["buttons"].erase(0);
  WriteAll(assets.path() / "game.json", game.dump());
  try {
    app::GameConfig::Load(assets.path() / "game.json");
    ADD_FAILURE() << "accepted";
  } catch (const engine::FieldError& e) {
    EXPECT_EQ(e.field, "skins.buttons");
    EXPECT_NE(std::string(e.what()).find("holds 5 buttons for 6 skins"), std::string::npos) << e.what();
  }
  game = json::parse(ReadAll(kSource / "assets/game.json"));
  // Reads the table afresh and gives the models file the name of a pack.
  game["skins"]["modelsFile"] = "pack-01";
  WriteAll(assets.path() / "game.json", game.dump());
  EXPECT_THROW(app::GameConfig::Load(assets.path() / "game.json"), engine::FieldError) << "the models file and a pack would be one file";
  game = json::parse(ReadAll(kSource / "assets/game.json"));
  // Leaves five figures for six skins. The error's field is the whole home section, so the message
  // has to say which list is short.
  game["home"]["figures"].erase(0);
  WriteAll(assets.path() / "game.json", game.dump());
  try {
    app::GameConfig::Load(assets.path() / "game.json");
    ADD_FAILURE() << "a home with a figure short of the skins was accepted";
  } catch (const engine::FieldError& e) {
    EXPECT_EQ(e.field, "home");
    EXPECT_NE(std::string(e.what()).find("figures names 5 figures, the skins' catalogue holds 6 skins"), std::string::npos) << e.what();
  }
}

}  // namespace
