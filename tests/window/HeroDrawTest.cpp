// The hero as the window draws him: the shipped figure (the skins' ready-made models, which the
// skin shop's previews show, and the rig every scene carries) bends with his bones, and a part a
// skin leaves out is not drawn at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "window/FontLibrary.h"
#include "window/SceneRenderer.h"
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
  // A part is lit from above: its pixels lie between the lightest and the darkest of its vertex
  // colours (its outline's ink aside), or are its flat colour where it has none.
  static std::function<bool(Rgba)> OfPart(const engine::SkinnedMeshRenderer& part) {
    const engine::Color ink{0x2b / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 1};
    engine::Color lit = part.sharedMesh->color, shaded = lit;
    float high = -1, low = 4;
    for (const engine::Color& c : part.sharedMesh->colors) {
      if (c == ink) continue;
      const float sum = c.r + c.g + c.b;
      if (sum > high) high = sum, lit = c;
      if (sum < low) low = sum, shaded = c;
    }
    return [lit, shaded](Rgba p) {
      const float want[3] = {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f};
      const float a[3] = {shaded.r, shaded.g, shaded.b}, d[3] = {lit.r - shaded.r, lit.g - shaded.g, lit.b - shaded.b};
      float along = 0, length = 0;
      for (int k = 0; k < 3; ++k) along += (want[k] - a[k]) * d[k], length += d[k] * d[k];
      const float t = length > 0 ? std::clamp(along / length, 0.0f, 1.0f) : 0;
      for (int k = 0; k < 3; ++k)
        if (std::abs(want[k] - (a[k] + d[k] * t)) > 8 / 255.0f) return false;
      return p.a == 255;
    };
  }
  int PixelsOf(const engine::SkinnedMeshRenderer& part) const { return canvas.CountAll(OfPart(part)); }
  bool IsColourOf(Rgba pixel, const engine::SkinnedMeshRenderer& part) const { return OfPart(part)(pixel); }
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
  // Turned, not stretched (the arm's outline, drawn after it, hides a little more of it there).
  EXPECT_NEAR(PixelsOf(*cap), capPixels, capPixels / 5) << "turned, not stretched";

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
