// Putting the worn skin on a hero: each part takes the skin's mesh and is re-bound to the hero's
// own bones by name; the previews switch between ready-made models; the authoring step that finds
// a hero's parts; the one-off re-binding of Deneme.
#include <gtest/gtest.h>

#include "SkinsFixture.h"
#include "economy/Deneme.h"
#include "economy/PanelSkins.h"
#include "economy/SkinPreview.h"

namespace {

using engine::GameObject;
using engine::SkinnedMeshRenderer;
using testing_support::FigureShape;

class SkinApplicationTest : public testing_support::SkinsTest {
 protected:
  // The hero's bone of that path below his root ("Hips/Spine").
  GameObject* Bone(AnimationSkinLoader* hero, const std::string& path) { return hero->gameObject().Find(path); }
  std::string MeshOf(const engine::Ref<SkinnedMeshRenderer>& part) {
    return part && part->sharedMesh ? part->sharedMesh->name : "<none>";
  }
  std::vector<GameObject*> BonesOf(const engine::Ref<SkinnedMeshRenderer>& part) {
    std::vector<GameObject*> out;
    for (auto& b : part->bones) out.push_back(b.get());
    return out;
  }
};

// Skin 1's rig says "mixamorig:HIPS", skin 2's "rig:spine" style names in upper case with another
// prefix; both bind to the hero's plain "Hips", "Spine", "Head", "Leg".
TEST_F(SkinApplicationTest, PrefixedAndDifferentlyCasedBoneNamesBindToTheHerosOwnBones) {
  AnimationSkinLoader* hero = nullptr;
  StartScene({}, {{}, {"mixamorig:", true}, {"rig:", false}}, {}, 0, [&] { hero = Hero(); });
  Frames(1);
  for (int skin : {1, 2}) {
    SCOPED_TRACE("skin " + std::to_string(skin));
    skins->EnableSkin(skin);
    const std::string name = "Skin " + std::to_string(skin);
    EXPECT_EQ(MeshOf(hero->capSkinnedMeshRenderer), name + " Cap");
    EXPECT_EQ(MeshOf(hero->headSkinnedMeshRenderer), name + " Head");
    EXPECT_EQ(MeshOf(hero->bodySkinnedMeshRenderer), name + " Body");
    EXPECT_EQ(MeshOf(hero->trousersSkinnedMeshRenderer), name + " Trousers");
    EXPECT_EQ(BonesOf(hero->capSkinnedMeshRenderer), std::vector<GameObject*>{Bone(hero, "Hips/Spine/Head")});
    EXPECT_EQ(BonesOf(hero->bodySkinnedMeshRenderer), (std::vector<GameObject*>{Bone(hero, "Hips/Spine"), Bone(hero, "Hips")}));
    EXPECT_EQ(BonesOf(hero->trousersSkinnedMeshRenderer), (std::vector<GameObject*>{Bone(hero, "Hips"), Bone(hero, "Hips/Leg")}));
    EXPECT_EQ(hero->bodySkinnedMeshRenderer->rootBone.get(), Bone(hero, "Hips")) << "the root bone is never touched";
  }
}

TEST_F(SkinApplicationTest, AShallowMatchWinsOverADeeperOneMetFirstInChildOrder) {
  AnimationSkinLoader* hero = nullptr;
  StartScene({}, {{}, {"mixamorig:"}}, {}, 0, [&] {
    hero = Hero();
    world().CreateObject("Leg", Bone(hero, "Hips/Spine/Head"));  // deeper, and reached first depth-first
  });
  skins->EnableSkin(1);
  EXPECT_EQ(BonesOf(hero->trousersSkinnedMeshRenderer)[1], Bone(hero, "Hips/Leg"));
}

// A source root named differently from the hero's root, and found nowhere under it, stands for it;
// any other bone that matches nothing leaves an empty slot.
TEST_F(SkinApplicationTest, AnUnmatchedSourceRootBindsToTheTargetRootAndOtherUnmatchedBonesLeaveEmptySlots) {
  AnimationSkinLoader* hero = nullptr;
  FigureShape armature;
  armature.rootName = "Armature";
  StartScene({}, {{}, armature}, {}, 0, [&] { hero = Hero(); });
  skins->EnableSkin(1);
  EXPECT_EQ(BonesOf(hero->bodySkinnedMeshRenderer), (std::vector<GameObject*>{Bone(hero, "Hips/Spine"), Bone(hero, "Hips")}));

  // A tail the hero lacks, and the root fallback is exactly the name: "armature" would not do.
  GameObject* source = skins->skins[1].body->rootBone.get();
  GameObject* tail = world().CreateObject("Tail", source);
  GameObject* lower = world().CreateObject("armature", tail);
  SkinnedMeshRenderer* body = skins->skins[1].body.get();
  body->bones = {tail->ref(), lower->ref(), source->ref()};
  hero->LoadSkinPart(body, hero->bodySkinnedMeshRenderer.get(), false);
  EXPECT_EQ(BonesOf(hero->bodySkinnedMeshRenderer), (std::vector<GameObject*>{nullptr, nullptr, Bone(hero, "Hips")}));
}

TEST_F(SkinApplicationTest, ASkinWithoutACapHidesTheHerosCapAndALaterSkinWithOneShowsItAgain) {
  AnimationSkinLoader* hero = nullptr;
  FigureShape bare;
  bare.parts[0] = "";
  StartScene([](engine::PrefsStore& prefs) { prefs.SetInt("SkinStatus1", 2); }, {{}, bare, {}}, {}, 0, [&] { hero = Hero(); });
  const std::string cap = MeshOf(hero->capSkinnedMeshRenderer);
  Frames(1);  // dressed before his first frame, in the stored skin
  GameObject& capObject = hero->capSkinnedMeshRenderer->gameObject();
  EXPECT_FALSE(capObject.activeSelf());
  EXPECT_EQ(MeshOf(hero->capSkinnedMeshRenderer), cap) << "hidden, not changed";
  EXPECT_EQ(MeshOf(hero->headSkinnedMeshRenderer), "Skin 1 Head");
  EXPECT_EQ(MeshOf(hero->bodySkinnedMeshRenderer), "Skin 1 Body");
  EXPECT_EQ(MeshOf(hero->trousersSkinnedMeshRenderer), "Skin 1 Trousers");

  skins->EnableSkin(2);
  EXPECT_TRUE(capObject.activeSelf()) << "the loader shows again what it hid itself";
  EXPECT_EQ(MeshOf(hero->capSkinnedMeshRenderer), "Skin 2 Cap");

  // A cap hidden by someone else (a timeline's track) keeps its state.
  capObject.SetActive(false);
  skins->EnableSkin(0);
  EXPECT_FALSE(capObject.activeSelf());
  EXPECT_EQ(MeshOf(hero->capSkinnedMeshRenderer), "Skin 0 Cap") << "the mesh still follows the skin";
}

TEST_F(SkinApplicationTest, ChangingTheSkinChangesFourPartsButNeverTheShoes) {
  AnimationSkinLoader* hero = nullptr;
  StartScene({}, std::vector<FigureShape>(3), {}, 0, [&] { hero = Hero(); });
  const std::string shoes = MeshOf(hero->shoesSkinnedMeshRenderer);
  const auto shoeBones = BonesOf(hero->shoesSkinnedMeshRenderer);
  Frames(1);
  for (int skin : {1, 2, 0}) {
    skins->EnableSkin(skin);
    EXPECT_EQ(MeshOf(hero->bodySkinnedMeshRenderer), "Skin " + std::to_string(skin) + " Body");
    EXPECT_EQ(MeshOf(hero->shoesSkinnedMeshRenderer), shoes);
    EXPECT_EQ(BonesOf(hero->shoesSkinnedMeshRenderer), shoeBones);
  }
}

// The hero stands before the catalogue in the scene, so he is created first; the statuses are
// loaded on the catalogue's creation, before any first frame, so he still wears the stored skin.
TEST_F(SkinApplicationTest, AHeroMadeBeforeTheCatalogueStillWearsTheStoredSkinFromHisFirstFrame) {
  AnimationSkinLoader* hero = nullptr;
  StartScene([](engine::PrefsStore& prefs) {
    prefs.SetInt("SkinStatus0", 1);
    prefs.SetInt("SkinStatus3", 2);
  }, std::vector<FigureShape>(4), {}, 0, [&] { hero = Hero(); });
  ASSERT_LT(std::find_if(world().roots().begin(), world().roots().end(), [&](auto& r) { return r.get() == &hero->gameObject(); }) -
                world().roots().begin(),
            std::find_if(world().roots().begin(), world().roots().end(), [&](auto& r) { return r.get() == &skins->gameObject(); }) -
                world().roots().begin());
  Frames(1);
  EXPECT_EQ(MeshOf(hero->bodySkinnedMeshRenderer), "Skin 3 Body");
  // And one made later, in play, wears it from his first frame too.
  AnimationSkinLoader* late = Hero("Late");
  Frames(1);
  EXPECT_EQ(MeshOf(late->bodySkinnedMeshRenderer), "Skin 3 Body");
  world().DestroyImmediate(&late->gameObject());
  skins->EnableSkin(1);
  EXPECT_EQ(MeshOf(hero->bodySkinnedMeshRenderer), "Skin 1 Body") << "a skin change re-dresses every hero still there";
}

// The authoring step: each fragment takes the first mesh whose object's name holds it, starting
// again from the first mesh each time; a fragment with no match leaves its field.
TEST_F(SkinApplicationTest, LoadSkinnedMeshesFillsThePartsByNameInHierarchyOrder) {
  StartScene();
  GameObject* root = world().CreateObject("Drifter");
  auto part = [&](const std::string& name, GameObject* parent) {
    return world().CreateObject(name, parent)->AddComponent<SkinnedMeshRenderer>();
  };
  GameObject* group = world().CreateObject("group", root, false);
  SkinnedMeshRenderer* capAndHead = part("CapHeadCombined", group);  // inactive parents are searched too
  SkinnedMeshRenderer* body = part("UpperBODY", root);
  SkinnedMeshRenderer* trousers = part("Trousers_LOD0", root);
  SkinnedMeshRenderer* secondHead = part("Head2", root);
  auto* loader = root->AddComponent<AnimationSkinLoader>();
  SkinnedMeshRenderer* keptShoes = part("Boots", root);  // "shoe" is nowhere: the field keeps its value
  loader->shoesSkinnedMeshRenderer = keptShoes;
  loader->drifterTransform = root;
  loader->LoadSkinnedMeshes();
  EXPECT_EQ(loader->capSkinnedMeshRenderer.get(), capAndHead);
  EXPECT_EQ(loader->headSkinnedMeshRenderer.get(), capAndHead) << "one mesh may fill two fields";
  EXPECT_EQ(loader->bodySkinnedMeshRenderer.get(), body);
  EXPECT_EQ(loader->trousersSkinnedMeshRenderer.get(), trousers);
  EXPECT_EQ(loader->shoesSkinnedMeshRenderer.get(), keptShoes);
  (void)secondHead;

  auto* empty = world().CreateObject("Empty")->AddComponent<AnimationSkinLoader>();
  empty->drifterTransform = &empty->gameObject();
  empty->bodySkinnedMeshRenderer = body;
  empty->LoadSkinnedMeshes();
  EXPECT_EQ(empty->bodySkinnedMeshRenderer.get(), body) << "no meshes at all: nothing changes";
}

TEST_F(SkinApplicationTest, DenemeRebindsByTheSourcesBoneNamesWithoutTheRootFallback) {
  FigureShape armature;
  armature.rootName = "Armature";
  StartScene({}, {{}, armature});
  AnimationSkinLoader* hero = Hero();
  auto* deneme = world().CreateObject("deneme")->AddComponent<Deneme>();
  deneme->selectedBodySkinnedMeshRenderer = skins->skins[1].body;
  deneme->levelBodySkinnedMeshRenderer = hero->bodySkinnedMeshRenderer;
  Frames(1);
  EXPECT_EQ(MeshOf(hero->bodySkinnedMeshRenderer), "Skin 1 Body");
  EXPECT_EQ(BonesOf(hero->bodySkinnedMeshRenderer), (std::vector<GameObject*>{Bone(hero, "Hips/Spine"), nullptr}));
}

// Exactly one model after every skin change and every opening of the skin panel; a list shorter
// than the catalogue shows none for the skins it lacks; an index outside hides every new-skin model.
TEST_F(SkinApplicationTest, ThePreviewsShowOneReadyMadeModelOrNone) {
  SkinPreview* preview = nullptr;
  std::vector<GameObject*> models;
  StartScene([](engine::PrefsStore& prefs) { prefs.SetInt("SkinStatus2", 2); }, std::vector<FigureShape>(4), {}, 0, [&] {
    GameObject* holder = world().CreateObject("skinPreview");
    preview = holder->AddComponent<SkinPreview>();
    for (int i = 0; i < 3; ++i) {
      models.push_back(world().CreateObject("model" + std::to_string(i), holder));
      preview->skins.push_back(models.back()->ref());
    }
  });
  auto shown = [&] {
    std::string s;
    for (GameObject* m : models) s += m->activeSelf() ? "1" : "0";
    return s;
  };
  EXPECT_EQ(shown(), "111") << "as the scene has them until the first frame";
  Frames(1);
  EXPECT_EQ(shown(), "001");
  skins->EnableSkin(0);
  EXPECT_EQ(shown(), "100");
  skins->EnableSkin(3);
  EXPECT_EQ(shown(), "000") << "the list has no model for skin 3";
  models[1]->SetActive(true);
  PanelSkins::OnPanelSkinsOpen.Raise();
  EXPECT_EQ(shown(), "000");
  skins->EnableSkin(1);
  models[2]->SetActive(true);  // whatever else happened to the models meanwhile
  PanelSkins::OnPanelSkinsOpen.Raise();
  EXPECT_EQ(shown(), "010");

  newSkin->LoadNewSkinPreview(3);
  EXPECT_EQ(PreviewShown(), 3);
  newSkin->LoadNewSkinPreview(4);
  EXPECT_EQ(PreviewShown(), -1);
  newSkin->LoadNewSkinPreview(-1);
  EXPECT_EQ(PreviewShown(), -1);
}

}  // namespace
