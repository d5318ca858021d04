// The hero as the window draws him: the shipped figure (the skins' ready-made models, which the
// skin shop's previews show, and the rig every scene carries) bends with his bones, and a part a
// skin leaves out is not drawn at all.
#include <gtest/gtest.h>

#include <memory>

#include "app/window/FontLibrary.h"
#include "app/window/SceneRenderer.h"
#include "economy/AnimationSkinLoader.h"
#include "engine/assets/Template.h"
#include "engine/render/SceneView.h"
#include "engine/scene/TransformExtension.h"
#include "engine/scene/World.h"
#include "support/TempDir.h"
#include "support/TestSkins.h"
#include "window/SoftwareCanvas.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using testing_support::Rgba;

// A square phone of 400 units drawn one pixel a unit, the figure in its middle.
struct HeroDrawTest : ::testing::Test {
  testing_support::SoftwareCanvas canvas{400, 400};
  app::window::FontLibrary fonts;
  testing_support::TempDir assets;
  app::window::SceneRenderer renderer{canvas.renderer(), fonts, assets.path()};
  app::window::PhoneView view{400, 400, 400, 400};
  engine::World world;
  GameObject* root = nullptr;

  void SetUp() override {
    ASSERT_TRUE(canvas.ok()) << SDL_GetError();
    world.SetScreenSize(400, 400);
    root = world.CreateUIObject("canvas", nullptr, engine::RectTransform::Fill());
  }

  GameObject* Model(const std::string& skin) {
    auto models = testing_support::ShippedSkinModels();
    auto tmpl = models->FindTemplate(skin);
    EXPECT_TRUE(tmpl) << skin;
    return tmpl ? engine::ComponentRegistry::Instantiate(world, *tmpl, root, {}, models->MeshFinder()) : nullptr;
  }
  static engine::SkinnedMeshRenderer* Part(GameObject* model, const char* name) {
    GameObject* o = model->Find(name);
    return o ? o->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
  }
  void Draw() {
    canvas.Clear({0, 0, 0, 255});
    renderer.Draw(engine::SceneView(world).Build(), view);
  }
  // The pixel at a point of the figure's own space (from its centre, y up).
  Rgba At(Vec2 p) const {
    const Vec2 px = view.ToPixel({200 + p.x, 200 + p.y});
    return canvas.At(int(px.x), int(px.y));
  }
  // Pixels of the mesh's own colour anywhere on the canvas.
  int PixelsOf(const engine::SkinnedMeshRenderer& part) const {
    const engine::Color c = part.sharedMesh->color;
    return canvas.CountAll(testing_support::Near({Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), 255}, 6));
  }
  bool IsColourOf(Rgba pixel, const engine::SkinnedMeshRenderer& part) const {
    const engine::Color c = part.sharedMesh->color;
    return testing_support::Near({Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), 255}, 6)(pixel);
  }
};

// His cap sits on his head at rest (its points 130 to 160 up, the head's joint 100 up); with the
// head turned a quarter anticlockwise about that joint, the cap stands about 50 units to its left.
TEST_F(HeroDrawTest, TheCapMovesWithItsBoneAndAnEmptySlotLeavesItWhereItWasDrawn) {
  GameObject* hero = Model("Skin 0");
  ASSERT_TRUE(hero);
  engine::SkinnedMeshRenderer* cap = Part(hero, "Cap");
  engine::SkinnedMeshRenderer* body = Part(hero, "Body");
  ASSERT_TRUE(cap && cap->sharedMesh && body && body->sharedMesh);
  ASSERT_EQ(cap->bones.size(), 1u);
  GameObject* head = cap->bones[0].get();
  ASSERT_TRUE(head && head->name() == "Head");

  Draw();
  EXPECT_TRUE(IsColourOf(At({0, 152}), *cap)) << At({0, 152});
  EXPECT_TRUE(IsColourOf(At({0, 40}), *body)) << At({0, 40});
  const int capPixels = PixelsOf(*cap);
  EXPECT_GT(capPixels, 500);

  head->transform.localEulerAngles.z = 90;
  Draw();
  EXPECT_FALSE(IsColourOf(At({0, 152}), *cap)) << "nothing of the cap is left where it was";
  EXPECT_TRUE(IsColourOf(At({-52, 100}), *cap)) << At({-52, 100});
  EXPECT_TRUE(IsColourOf(At({0, 40}), *body)) << "the body's bones did not move";
  EXPECT_NEAR(PixelsOf(*cap), capPixels, capPixels / 10) << "turned, not stretched";

  cap->bones[0] = {};
  Draw();
  EXPECT_TRUE(IsColourOf(At({0, 152}), *cap)) << "an empty slot moves nothing: the cap stands where it was drawn";
  EXPECT_FALSE(IsColourOf(At({-52, 100}), *cap));
}

// Skin 3 has no cap: dressed in it, the hero's cap is hidden and not a pixel of it is drawn, while
// the skin that has one (Skin 1's red cap, on his own head bone) brings it back where his head is.
TEST_F(HeroDrawTest, ASkinWithoutACapLeavesNoCapDrawnAndOneWithACapShowsItOnHisHead) {
  GameObject* hero = Model("Skin 0");
  GameObject* capless = Model("Skin 3");
  GameObject* sporty = Model("Skin 1");
  ASSERT_TRUE(hero && capless && sporty);
  capless->SetActive(false);
  sporty->SetActive(false);
  engine::Ref<engine::SkinnedMeshRenderer> noCap, redCap, other[4];
  AnimationSkinLoader::FindPartMeshes(capless, {&noCap, &other[0], &other[1], &other[2], &other[3]});
  AnimationSkinLoader::FindPartMeshes(sporty, {&redCap, &other[0], &other[1], &other[2], &other[3]});
  ASSERT_FALSE(noCap) << "Skin 3 has no cap";
  ASSERT_TRUE(redCap && redCap->sharedMesh);
  engine::SkinnedMeshRenderer* cap = Part(hero, "Cap");
  ASSERT_TRUE(cap && cap->sharedMesh);
  const engine::MeshRef ownCap = cap->sharedMesh;
  auto* loader = hero->AddComponent<AnimationSkinLoader>();

  loader->LoadSkinPart(noCap.get(), cap, false);
  Draw();
  EXPECT_EQ(PixelsOf(*cap), 0) << "the hidden cap draws nothing";
  EXPECT_FALSE(IsColourOf(At({0, 152}), *cap));
  EXPECT_GT(PixelsOf(*Part(hero, "Head")), 500) << "the rest of him is drawn";

  loader->LoadSkinPart(redCap.get(), cap, false);
  ASSERT_NE(cap->sharedMesh, ownCap);
  GameObject* head = engine::TransformExtension::FindDeepChild(hero->Find("Hips"), "Head");
  ASSERT_TRUE(head);
  ASSERT_EQ(cap->bones.size(), redCap->bones.size());
  for (auto& bone : cap->bones) EXPECT_EQ(bone.get(), head) << "bound to the hero's own head";
  Draw();
  EXPECT_TRUE(IsColourOf(At({0, 150}), *cap)) << At({0, 150});
  EXPECT_TRUE(IsColourOf(At({45, 132}), *cap)) << "the brim, " << At({45, 132});
  head->transform.localEulerAngles.z = -90;
  Draw();
  EXPECT_FALSE(IsColourOf(At({0, 150}), *cap));
  EXPECT_TRUE(IsColourOf(At({50, 100}), *cap)) << At({50, 100});
}

}  // namespace
