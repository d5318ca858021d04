#pragma once
// The skin catalogue on a real preferences file, with small figures made in the test: each a rig
// of named bones (Hips > Spine > Head, Hips > Leg) and part renderers whose meshes name the bones
// they are weighted to. A catalogue skin is a source figure (its own rig, bone names as the test
// writes them, with or without a prefix); a hero is a figure with an AnimationSkinLoader on its
// root. The level manager is there for its level number only (inactive: it loads nothing).
// StartScene is an app start on the current data folder: statics and channels begin afresh and
// only the preferences file carries over.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Channel.h"
#include "core/LevelManager.h"
#include "economy/AnimationSkinLoader.h"
#include "economy/NewSkinPreview.h"
#include "economy/SkinManager.h"
#include "engine/assets/SkinnedMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TransformExtension.h"
#include "engine/scene/World.h"
#include "sdk/analytics/Analytics.h"
#include "support/RecordingEndpoint.h"
#include "support/RuntimeFixture.h"

namespace testing_support {

// The five parts of a figure, in SkinStruct order; an empty name is a part the figure lacks.
struct FigureShape {
  std::string prefix;  // put before every bone name ("mixamorig:")
  bool upperCase = false;
  std::string rootName = "Hips";  // the root bone's own name, before prefix and case
  std::vector<std::string> parts{"Cap", "Head", "Body", "Trousers", "Shoes"};
};

class SkinsTest : public RuntimeFixture {
 public:
  std::shared_ptr<RecordingEndpoint> endpoint;
  std::vector<std::string> raises;  // "SkinManager.OnNewSkinSelected()", the skins' channels only
  LevelManager* levels = nullptr;
  SkinManager* skins = nullptr;
  NewSkinPreview* newSkin = nullptr;
  engine::GameObject* sources = nullptr;

  void TearDown() override {
    engine::SetChannelTrace({});
    world().Clear();
  }

  // The bones a part's mesh is weighted to, by part.
  static std::vector<std::string> PartBones(std::size_t part, const std::string& root) {
    switch (part) {
      case 0: case 1: return {"Head"};
      case 2: return {"Spine", root};
      case 3: return {root, "Leg"};
      default: return {"Leg"};
    }
  }

  // A figure under `parent`: the rig first, then one object per part with its renderer; every mesh
  // is new (named "<figure> <part>"), so a test can tell whose mesh a part shows.
  static engine::GameObject* Figure(engine::World& world, const std::string& name, engine::GameObject* parent, const FigureShape& shape = {}) {
    auto bone = [&](std::string n) {
      if (shape.upperCase)
        for (char& c : n)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return shape.prefix + n;
    };
    engine::GameObject* root = world.CreateObject(name, parent);
    engine::GameObject* hips = world.CreateObject(bone(shape.rootName), root);
    engine::GameObject* spine = world.CreateObject(bone("Spine"), hips);
    world.CreateObject(bone("Head"), spine);
    world.CreateObject(bone("Leg"), hips);
    for (std::size_t p = 0; p < shape.parts.size(); ++p) {
      if (shape.parts[p].empty()) continue;
      auto* renderer = world.CreateObject(shape.parts[p], root)->AddComponent<engine::SkinnedMeshRenderer>();
      auto mesh = std::make_shared<engine::Mesh>();
      mesh->name = name + " " + shape.parts[p];
      for (const std::string& b : PartBones(p, shape.rootName)) {
        mesh->boneNames.push_back(bone(b));
        renderer->bones.push_back(engine::TransformExtension::FindDeepChild(hips, bone(b))->ref());
      }
      renderer->sharedMesh = mesh;
      renderer->rootBone = hips;
    }
    return root;
  }

  static SkinStruct PartsOf(engine::GameObject* figure) {
    SkinStruct s;
    AnimationSkinLoader::FindPartMeshes(figure, {&s.cap, &s.head, &s.body, &s.trousers, &s.shoes});
    return s;
  }

  // A hero figure with its loader, its targets found as the content tool finds them.
  AnimationSkinLoader* Hero(const std::string& name = "Hero", const FigureShape& shape = {}) {
    engine::GameObject* root = Figure(world(), name, nullptr, shape);
    auto* loader = root->AddComponent<AnimationSkinLoader>();
    loader->drifterTransform = root;
    loader->LoadSkinnedMeshes();
    return loader;
  }

  // The next StartScene is a fresh install: no preferences on the data folder.
  void FreshInstall() {
    if (runtime) world().Clear();
    runtime.reset();
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.path())) std::filesystem::remove_all(entry.path());
  }

  // `prepare` writes what an earlier run left in the store; `shapes` gives each catalogue skin's
  // source figure (skin i is "Skin i"); `reached` is the level counter and currentLevel.
  // `first` builds what stands before the catalogue in the scene (and so is created before it).
  void StartScene(const std::function<void(engine::PrefsStore&)>& prepare = {}, std::vector<FigureShape> shapes = std::vector<FigureShape>(4),
                  std::vector<SkinLevelRewardStruct> rewards = {}, int currentLevel = 0, const std::function<void()>& first = {}) {
    if (runtime) world().Clear();
    runtime.reset();
    runtime = MakeRuntime();
    if (prepare) prepare(runtime->prefs);
    endpoint = std::make_shared<RecordingEndpoint>();
    Tandem::Analytics::AddEndpoint(endpoint);
    raises.clear();
    engine::SetChannelTrace([this](std::string_view name, const nlohmann::json& args) {
      if (!name.starts_with("SkinManager.") && !name.starts_with("ButtonSkinChange.") && !name.starts_with("PanelNewSkinUnlock.")) return;
      const std::string a = args.dump();
      raises.push_back(std::string(name) + "(" + a.substr(1, a.size() - 2) + ")");
    });
    engine::World::BuildScope scope(world());
    if (first) first();
    levels = world().CreateObject("levelManager", nullptr, false)->AddComponent<LevelManager>();
    levels->currentLevel = currentLevel;
    levels->level = currentLevel;
    sources = world().CreateObject("sources", nullptr, false);
    engine::GameObject* previews = world().CreateObject("newSkinPreview");
    newSkin = previews->AddComponent<NewSkinPreview>();
    skins = world().CreateObject("skinManager")->AddComponent<SkinManager>();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      skins->skins.push_back(PartsOf(Figure(world(), "Skin " + std::to_string(i), sources, shapes[i])));
      newSkin->skins.push_back(world().CreateObject("model" + std::to_string(i), previews)->ref());
    }
    skins->skinLevelRewards = std::move(rewards);
    skins->newSkinPreview = newSkin;
  }

  // The "SkinChange" events sent, by their SkinIndex.
  std::vector<int> SkinChanges() const {
    std::vector<int> out;
    for (auto& [name, p] : endpoint->custom)
      if (name == "SkinChange")
        if (auto* v = p.Find("SkinIndex"))
          if (auto* i = v->get_if<int>()) out.push_back(*i);
    return out;
  }
  std::vector<int> Statuses() const { return skins->GetSkinStatuses(); }
  int Stored(int skin, int absent = -1) const { return runtime->prefs.GetInt("SkinStatus" + std::to_string(skin), absent); }
  // Which new-skin preview model is shown: its index, -1 for none, -2 for several.
  int PreviewShown() const {
    int shown = -1;
    for (std::size_t i = 0; i < newSkin->skins.size(); ++i)
      if (newSkin->skins[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
    return shown;
  }
};

}  // namespace testing_support
