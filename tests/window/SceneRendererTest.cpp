// Pixel tests of the renderer on a software surface: what the draw list holds is drawn where its
// layout puts it, fills cut the share they say, and nothing shows for what is hidden.
#include "window/SceneRenderer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "window/FontLibrary.h"
#include "engine/assets/SkinnedMesh.h"
#include "engine/scene/Camera.h"
#include "engine/render/SceneView.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "support/TempDir.h"
#include "window/SoftwareCanvas.h"

using namespace engine;
using app::window::PhoneView;
using app::window::SceneRenderer;
using testing_support::Near;
using testing_support::Rgba;

namespace {

const Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kGreen{0, 200, 0, 255}, kGrey{90, 90, 90, 255},
    kOrange{255, 140, 26, 255}, kRed{255, 0, 0, 255}, kNavy{26, 26, 51, 255};

// Alpha becomes 1 whatever c.a holds. Many tests compare exact bytes, so a channel divided by 255
// here has to come back as the same byte once drawn.
Color ColorOf(Rgba c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }

// A phone of 1080 × 2340 drawn at a fifth of its size: a phone unit is 0.2 px.
struct SceneRendererTest : ::testing::Test {
  // The order of these members matters: the renderer is built from the canvas, the fonts and the
  // assets path, so it is declared after them and destroyed before them.
  testing_support::SoftwareCanvas canvas{216, 468};
  app::window::FontLibrary fonts;
  testing_support::TempDir assets;
  SceneRenderer renderer{canvas.renderer(), fonts, assets.path()};
  // 216 / 1080 and 468 / 2340 are both 0.2, so the phone fills the canvas with no letterbox, and
  // PixelsOf can use a fixed scale without an offset.
  PhoneView view{1080, 2340, 216, 468};
  World world;
  // The world owns this object. After world.Clear() the pointer is stale, so a test that clears
  // the world makes a new root before adding anything.
  GameObject* root = nullptr;

  void SetUp() override {
    ASSERT_TRUE(canvas.ok()) << SDL_GetError();
    // This has to agree with the phone size given to the view, since the layout is worked out in
    // the world's units and the view turns those units into pixels.
    world.SetScreenSize(1080, 2340);
    root = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  }

  // The anchors keep their defaults, so pos is the offset of the box's centre from its parent's
  // centre, in phone units with y upwards.
  GameObject* Box(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    RectTransform r;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return world.CreateUIObject(name, parent, r);
  }
  Image* Picture(GameObject* o, Rgba colour) {
    auto* image = o->AddComponent<Image>();
    image->color = ColorOf(colour);
    return image;
  }
  Text* Label(GameObject* o, const std::string& text, float size) {
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    return label;
  }
  // The draw list is built anew from the world on each call, so a test can change an object and
  // simply draw again. Clearing to black first keeps the previous picture from passing for the new
  // one. The renderer's EndFrame is not called here.
  app::window::DrawStats Draw() {
    canvas.Clear(kBlack);
    return renderer.Draw(SceneView(world).Build(), view);
  }
  // The pixel box of a phone rectangle centred at `pos` (from the screen's centre) of `size`.
  struct Pixels {
    // x1 and y1 are one past the last pixel: the tests take x1 - x0 as the width and split a box
    // at a shared middle without counting a column twice.
    int x0, y0, x1, y1;
  };
  // Phone y counts up and pixel y counts down, hence the subtraction from 2340; 0.1 is half the
  // 0.2 scale, applied to a full size. A centre of {0, 250} and a size of {600, 80} give 108 ± 60
  // across and 184 ± 8 down, so the box runs from (48, 176) to (168, 192).
  Pixels PixelsOf(Vec2 pos, Vec2 size) const {
    const float cx = (540 + pos.x) * 0.2f, cy = (2340 - (1170 + pos.y)) * 0.2f;
    return {int(std::lround(cx - size.x * 0.1f)), int(std::lround(cy - size.y * 0.1f)), int(std::lround(cx + size.x * 0.1f)),
            int(std::lround(cy + size.y * 0.1f))};
  }
  // The pixel at a phone point given from the screen's centre; a point off the canvas reads as
  // transparent, so a test that aims outside fails rather than reading another row.
  Rgba AtPhone(Vec2 pos) const {
    Vec2 p = view.ToPixel({540 + pos.x, 1170 + pos.y});
    const int x = int(p.x), y = int(p.y);
    if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) return {};
    return canvas.At(x, y);
  }
  using PixelRect = app::window::PixelRect;
};

// A small menu of the game's shape: level numbers in their cells, the energy gauge, the start button.
TEST_F(SceneRendererTest, AMenuDrawsItsNumbersGaugeAndButtonWhereTheLayoutPutsThem) {
  Picture(world.CreateUIObject("panelMenu", root, RectTransform::Fill()), kNavy);
  for (auto [name, text, x] : {std::tuple{"txtLevel1", "1", -250.0f}, std::tuple{"txtLevel2", "2", 250.0f}})
    Label(Box(name, root, {x, 700}, {300, 300}), text, 200)->bold = true;
  GameObject* gauge = Box("energyGauge", root, {0, 250}, {600, 80});
  Picture(gauge, kGrey);
  // The gauge spans x -300 to 300, so half a fill ends at 0. The checks below probe the middle of
  // each half, and -320, which is 20 units beyond the left end.
  Picture(world.CreateUIObject("imgEnergyFill", gauge, RectTransform::Fill()), kGreen)->SetFill(0.5f);
  GameObject* start = Box("btnTapToStart", root, {0, -500}, {700, 200});
  Picture(start, kOrange);
  start->AddComponent<Button>();
  Label(world.CreateUIObject("label", start, RectTransform::Fill()), "TAP TO START", 60);

  app::window::DrawStats stats = Draw();
  // The seven are the panel, two level numbers, the gauge, its fill, the button and its label. The
  // root has nothing to draw and is not counted.
  EXPECT_EQ(stats.drawn, 7);

  for (float x : {-250.0f, 250.0f}) {
    // The digit's ink lies inside its cell, centred in it, and there is plenty of it.
    Pixels cell = PixelsOf({x, 700}, {300, 300});
    int ink = canvas.Count(cell.x0, cell.y0, cell.x1, cell.y1, Near(kWhite, 40));
    EXPECT_GT(ink, 150) << "level number at x " << x;
    int left = canvas.Count(cell.x0, cell.y0, (cell.x0 + cell.x1) / 2, cell.y1, Near(kWhite, 40));
    // A digit is not symmetrical, so the tolerance is wide: with 200 pixels of ink, the left half
    // may hold 50 to 150. Ink pushed wholly to one side still fails.
    EXPECT_NEAR(left, ink / 2, ink / 4) << "centred in its cell";
  }
  // Between and around the cells only the panel shows.
  Pixels gap = PixelsOf({0, 700}, {180, 300});
  // The cells end at x -100 and 100 and this strip at -90 and 90, so it stays 2 px clear of both
  // and counts only ink that has spilled out of a cell.
  EXPECT_EQ(canvas.Count(gap.x0, gap.y0, gap.x1, gap.y1, Near(kWhite, 60)), 0);
  EXPECT_EQ(AtPhone({0, 1000}), kNavy);

  EXPECT_EQ(AtPhone({-150, 250}), kGreen) << "the filled half of the gauge";
  EXPECT_EQ(AtPhone({150, 250}), kGrey) << "the empty half";
  EXPECT_EQ(AtPhone({-320, 250}), kNavy) << "outside the gauge";

  EXPECT_EQ(AtPhone({-320, -500}), kOrange) << "the button, clear of its label";
  Pixels label = PixelsOf({0, -500}, {700, 200});
  EXPECT_GT(canvas.Count(label.x0, label.y0, label.x1, label.y1, Near(kWhite, 60)), 100) << "its label";
  EXPECT_EQ(AtPhone({0, -700}), kNavy) << "below the button";
}

TEST_F(SceneRendererTest, ARadialFillOfAQuarterDrawsTheQuarterClockwiseFromTwelve) {
  GameObject* dial = Box("dial", root, {0, 0}, {1000, 1000});  // 200 × 200 px
  Image* image = Picture(dial, kRed);
  image->fillMethod = FillMethod::Radial360;
  image->SetFill(0.25f);
  Draw();
  Pixels all = PixelsOf({0, 0}, {1000, 1000});
  // The dial covers x 8 to 208 and y 134 to 334, so the centre is (108, 234) and the area 40000
  // px. A quarter is then 10000 ± 400, and the parts that should be empty may hold fewer than 200
  // stray edge pixels.
  const int cx = (all.x0 + all.x1) / 2, cy = (all.y0 + all.y1) / 2;
  const auto red = Near(kRed, 60);
  const int area = (all.x1 - all.x0) * (all.y1 - all.y0);
  const int topRight = canvas.Count(cx, all.y0, all.x1, cy, red);
  EXPECT_NEAR(topRight, area / 4, area / 100) << "the top-right quarter is full";
  EXPECT_LT(canvas.Count(all.x0, all.y0, cx, cy, red), area / 200) << "top left";
  EXPECT_LT(canvas.Count(all.x0, cy, all.x1, all.y1, red), area / 200) << "bottom half";

  // For a radial fill this flag reverses the direction of the sweep; it still starts at twelve.
  image->fillFromRight = true;
  Draw();
  EXPECT_NEAR(canvas.Count(all.x0, all.y0, cx, cy, red), area / 4, area / 100) << "anticlockwise: top left";
  EXPECT_LT(canvas.Count(cx, all.y0, all.x1, cy, red), area / 200);

  image->fillFromRight = false;
  // 0.625 of a turn is 225°, or five wedges of 45°. Each such wedge holds an eighth of a square,
  // so the expected area is 25000 of 40000 px. At an angle between the corners and the axes the
  // area would not match the share of the turn.
  image->SetFill(0.625f);  // past the bottom-left corner: five eighths of the square
  Draw();
  EXPECT_NEAR(canvas.Count(all.x0, all.y0, all.x1, all.y1, red), area * 5 / 8, area / 100);
}

TEST_F(SceneRendererTest, LinearFillsCutFromTheirEdge) {
  struct Case {
    FillMethod method;
    bool fromEnd;
    Vec2 filled, empty;  // points inside the 1000 × 1000 box
  };
  for (const Case& c : {Case{FillMethod::Horizontal, false, {-300, 0}, {300, 0}}, Case{FillMethod::Horizontal, true, {300, 0}, {-300, 0}},
                        Case{FillMethod::Vertical, false, {0, -300}, {0, 300}}, Case{FillMethod::Vertical, true, {0, 300}, {0, -300}}}) {
    // Each case starts from an empty world, since the bar of the case before would otherwise still
    // be drawn. Clearing also removes the root, so it is made again first.
    world.Clear();
    root = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
    Image* image = Picture(Box("bar", root, {0, 0}, {1000, 1000}), kRed);
    image->fillMethod = c.method;
    image->fillFromRight = c.fromEnd;
    // 0.4 of 1000 units is 400, so a fill from the left covers x -500 to -100 and one from the
    // right 100 to 500. The probes at -300 and 300 lie well away from either edge. Vertical fills
    // start at the bottom unless fromEnd is set.
    image->SetFill(0.4f);
    Draw();
    EXPECT_EQ(AtPhone(c.filled), kRed) << int(c.method) << " " << c.fromEnd;
    EXPECT_EQ(AtPhone(c.empty), kBlack) << int(c.method) << " " << c.fromEnd;
  }
}

TEST_F(SceneRendererTest, AHiddenPanelDrawsNothing) {
  // Each panel built here adds three items, a background, a label and an icon, which is what the
  // count of skipped items below rests on.
  auto build = [&](GameObject* panel) {
    Picture(panel, kOrange);
    Label(Box("txt", panel, {0, 0}, {800, 300}), "HIDDEN", 120);
    Picture(Box("icon", panel, {0, 400}, {200, 200}), kGreen);
  };
  GameObject* closed = world.CreateUIObject("panelClosed", root, RectTransform::Fill(), false);
  build(closed);
  GameObject* faded = world.CreateUIObject("panelFaded", root, RectTransform::Fill());
  faded->AddComponent<CanvasGroup>()->alpha = 0;
  build(faded);

  app::window::DrawStats stats = Draw();
  EXPECT_EQ(stats.drawn, 0);
  // Three and not six: the inactive panel never reaches the draw list, while the one with alpha 0
  // is listed and then passed over by the renderer.
  EXPECT_EQ(stats.skipped, 3) << "the faded panel's items are listed (they take taps) but show nothing";
  EXPECT_EQ(canvas.CountAll([](Rgba c) { return c != kBlack; }), 0);
  EXPECT_EQ(renderer.texts().renders(), 0u) << "no text is set for a label nobody sees";

  closed->SetActive(true);
  Draw();
  // The point is clear of the label and the icon, so it shows the background. The faded panel
  // comes later in the list but covers nothing.
  EXPECT_EQ(AtPhone({-400, -800}), kOrange) << "the same panel shown";
}

TEST_F(SceneRendererTest, TextIsRenderedOncePerChange) {
  Text* label = Label(Box("txtMoney", root, {0, 0}, {800, 200}), "120", 80);
  for (int frame = 0; frame < 5; ++frame) Draw();
  EXPECT_EQ(renderer.texts().renders(), 1u);
  // Colour is applied when the rendered text is drawn and is not part of what was rendered, so an
  // animated fade costs no new rendering.
  label->color = {1, 0, 0, 0.5f};
  Draw();
  EXPECT_EQ(renderer.texts().renders(), 1u) << "a tint or a fade renders nothing new";
  label->text = "140";
  Draw();
  Draw();
  EXPECT_EQ(renderer.texts().renders(), 2u);
  // Red at half alpha over black comes out near 128, which passes the 60; the limit on green shuts
  // out ink that is still white.
  EXPECT_GT(canvas.CountAll([](Rgba c) { return c.r > 60 && c.g < 30; }), 20) << "drawn in its new colour";
}

TEST_F(SceneRendererTest, TextSitsWhereItsAlignmentSaysAndWrapsInItsRectangle) {
  const Vec2 pos{0, 0}, size{1000, 1000};
  Text* label = Label(Box("txt", root, pos, size), "Go", 100);
  Pixels box = PixelsOf(pos, size);
  const int midX = (box.x0 + box.x1) / 2, midY = (box.y0 + box.y1) / 2;
  const auto ink = Near(kWhite, 80);
  struct Case {
    TextAnchor anchor;
    bool left, top;  // which half of the box holds the ink
  };
  for (const Case& c : {Case{TextAnchor::UpperLeft, true, true}, Case{TextAnchor::LowerRight, false, false},
                        Case{TextAnchor::UpperRight, false, true}, Case{TextAnchor::LowerLeft, true, false}}) {
    label->alignment = c.anchor;
    Draw();
    const int x0 = c.left ? box.x0 : midX, x1 = c.left ? midX : box.x1;
    const int y0 = c.top ? box.y0 : midY, y1 = c.top ? midY : box.y1;
    const int inQuarter = canvas.Count(x0, y0, x1, y1, ink);
    EXPECT_GT(inQuarter, 10) << int(c.anchor);
    // The count over the whole box equals the count in one quarter, so the other three quarters
    // hold no ink at all.
    EXPECT_EQ(canvas.Count(box.x0, box.y0, box.x1, box.y1, ink), inQuarter) << int(c.anchor);
  }

  // A sentence wider than a narrow box breaks into lines that stay inside its width.
  label->alignment = TextAnchor::MiddleCenter;
  label->text = "one two three four five six";
  RectTransform narrow;
  narrow.sizeDelta = {400, 1600};
  // The whole rectangle is replaced, which leaves the label centred on the screen but 80 px wide
  // and 320 px high, with height to spare for the extra lines.
  label->gameObject().rect = narrow;
  Draw();
  Pixels column = PixelsOf({0, 0}, {400, 1600});
  const int inside = canvas.Count(column.x0, column.y0, column.x1, column.y1, ink);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(canvas.CountAll(ink), inside) << "no ink beyond the box's width";
  label->wrap = false;
  Draw();
  // Turning wrap off lets ink pass the sides of the column, which also proves that the sentence
  // was too wide for it and that the equality above tested something.
  EXPECT_GT(canvas.CountAll(ink), canvas.Count(column.x0, column.y0, column.x1, column.y1, ink)) << "unwrapped, one long line";
}

TEST_F(SceneRendererTest, ASpritePictureIsLoadedOncePerFileAndTinted) {
  app::window::SurfaceHandle picture(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA8888));
  ASSERT_TRUE(picture);
  SDL_FillRect(picture.get(), nullptr, SDL_MapRGBA(picture->format, 0, 0, 255, 255));
  std::filesystem::create_directories(assets.path() / "sprites");
  ASSERT_EQ(IMG_SavePNG(picture.get(), (assets.path() / "sprites" / "blue.png").c_str()), 0) << IMG_GetError();
  // The sprite's own colour is red while its picture is blue, so the checks can tell which of the
  // two was drawn.
  auto sprite = std::make_shared<Sprite>(Sprite{"blue", 8, 8, "sprites/blue.png", {1, 0, 0, 1}});
  auto flat = std::make_shared<Sprite>(Sprite{"flat", 8, 8, "", {0, 1, 0, 1}});
  auto missing = std::make_shared<Sprite>(Sprite{"missing", 8, 8, "sprites/none.png", {1, 1, 0, 1}});
  std::vector<std::string> errors;
  renderer.SetErrorSink([&](const std::string& e) { errors.push_back(e); });

  Picture(Box("a", root, {-300, 600}, {300, 300}), kWhite)->sprite = sprite;
  Image* tinted = Picture(Box("b", root, {300, 600}, {300, 300}), kWhite);
  tinted->sprite = sprite;
  // The image's colour multiplies the picture: 255 × 0.5 is 127.5, and the check allows 3 either
  // way for rounding.
  tinted->color = {0.5f, 0.5f, 0.5f, 1};
  Picture(Box("c", root, {-300, 0}, {300, 300}), kWhite)->sprite = flat;
  Picture(Box("d", root, {300, 0}, {300, 300}), kWhite)->sprite = missing;
  for (int frame = 0; frame < 3; ++frame) Draw();

  // Two images share blue.png and three frames are drawn, yet it counts once. none.png counts once
  // too, so a failed read is remembered and not tried again each frame. The flat sprite names no
  // file and adds nothing.
  EXPECT_EQ(renderer.sprites().loads(), 2u) << "one read of each file, the missing one included";
  EXPECT_EQ(AtPhone({-300, 600}), (Rgba{0, 0, 255, 255})) << "the picture, not the sprite's colour";
  EXPECT_TRUE(Near({0, 0, 128, 255}, 3)(AtPhone({300, 600}))) << AtPhone({300, 600});
  EXPECT_EQ(AtPhone({-300, 0}), (Rgba{0, 255, 0, 255})) << "a flat sprite is its colour";
  EXPECT_EQ(AtPhone({300, 0}), (Rgba{255, 255, 0, 255})) << "an unreadable file falls back to the colour";
  // One error over three frames: the failure is reported when the read is tried, not whenever the
  // sprite is drawn.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("sprites/none.png"), std::string::npos) << errors[0];
}

TEST_F(SceneRendererTest, APicturePackedInABundleIsLoadedOnceAndLetGoWhenNoLongerDrawn) {
  app::window::SurfaceHandle picture(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA8888));
  SDL_FillRect(picture.get(), nullptr, SDL_MapRGBA(picture->format, 255, 0, 255, 255));
  // A memory stream cannot grow, so the buffer has to be larger than the finished PNG; it is cut
  // to the written length afterwards.
  std::vector<char> bytes(4096);
  SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 0 leaves the stream open after saving, because SDL_RWtell must still read the position,
  // which is the PNG's length, before SDL_RWclose.
  ASSERT_EQ(IMG_SavePNG_RW(picture.get(), out, 0), 0) << IMG_GetError();
  bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
  SDL_RWclose(out);
  auto png = std::make_shared<const std::string>(bytes.begin(), bytes.end());
  // Two sprites of one pack picture (as two levels of a pack may share it) and a file beside it:
  // the bytes win.
  auto first = std::make_shared<Sprite>(Sprite{"a", 8, 8, "sprites/none.png", {0, 1, 0, 1}, png});
  // Both sprites hold the same shared string, so their different names and file fields must not
  // lead to a second load.
  auto second = std::make_shared<Sprite>(Sprite{"b", 8, 8, "", {0, 1, 0, 1}, png});
  Image* a = Picture(Box("a", root, {-300, 0}, {300, 300}), kWhite);
  a->sprite = first;
  Picture(Box("b", root, {300, 0}, {300, 300}), kWhite)->sprite = second;
  Draw();
  Draw();
  EXPECT_EQ(renderer.sprites().loads(), 1u);
  EXPECT_EQ(AtPhone({-300, 0}), (Rgba{255, 0, 255, 255}));
  EXPECT_EQ(AtPhone({300, 0}), (Rgba{255, 0, 255, 255}));

  world.Clear();
  root = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  // first, second and png are still alive here, so the cache lets go because the picture is no
  // longer drawn, not because its sprite is gone. This loop calls EndFrame as a real frame loop
  // would, and the 61 frames beyond kKeepFrames leave room for a clean-up that comes a little
  // late.
  for (std::uint64_t frame = 0; frame < app::window::SpriteCache::kKeepFrames + 61; ++frame) {
    Draw();
    renderer.EndFrame();
  }
  EXPECT_EQ(renderer.sprites().size(), 0u) << "a picture no frame draws any more is let go";
}

TEST_F(SceneRendererTest, APictureIsMadeAtTheSizeItIsDrawnAndMadeAgainWhenDrawnLarger) {
  app::window::SurfaceHandle picture(SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA8888));
  SDL_FillRect(picture.get(), nullptr, SDL_MapRGBA(picture->format, 0, 128, 255, 255));
  std::filesystem::create_directories(assets.path() / "sprites");
  ASSERT_EQ(IMG_SavePNG(picture.get(), (assets.path() / "sprites" / "street.png").c_str()), 0) << IMG_GetError();
  auto street = std::make_shared<Sprite>(Sprite{"street", 1080, 1920, "sprites/street.png", {}});
  GameObject* o = Box("background", root, {0, 0}, {270, 480});  // 54 × 96 px
  Picture(o, kWhite)->sprite = street;
  Draw();
  auto textureSize = [&] {
    int w = 0, h = 0;
    // Asking with 1, 1 wants less than any size drawn, so the query returns the texture already
    // held and does not cause a load of its own.
    SDL_QueryTexture(renderer.sprites().Get(*street, 1, 1), nullptr, nullptr, &w, &h);
    return std::pair{w, h};
  };
  // The texture keeps the picture's 9:16 shape: 72 / 128 is exact, and the later 256 wide gives
  // 455.1, kept as 455. Both cover the drawn sizes of 54 × 96 and 216 × 384.
  EXPECT_EQ(textureSize(), (std::pair{72, 128})) << "a step above the drawn size, not 1080 × 1920";
  EXPECT_EQ(AtPhone({0, 0}), (Rgba{0, 128, 255, 255}));
  o->rect.sizeDelta = {1080, 1920};  // 216 × 384 px
  Draw();
  EXPECT_EQ(renderer.sprites().loads(), 2u) << "drawn larger: made again";
  EXPECT_EQ(textureSize(), (std::pair{256, 455}));
  o->rect.sizeDelta = {270, 480};
  Draw();
  // Keeping the larger texture means that a picture whose size goes up and down is not read again
  // at each turn.
  EXPECT_EQ(renderer.sprites().loads(), 2u) << "drawn smaller again: the larger texture serves";
}

// A picture under a mask shows only inside the mask's rectangle, and what follows the masked
// subtree is drawn whole again.
TEST_F(SceneRendererTest, AMaskedPictureShowsOnlyInsideItsMask) {
  GameObject* band = Box("band", root, {0, 300}, {1000, 400});
  band->AddComponent<RectMask>();
  // The band covers y 100 to 500 and the note y -200 to 400, so only 100 to 400 may show. The
  // probe at 200 lies in both, the one at 20 in the note alone.
  Picture(Box("note", band, {0, -200}, {300, 600}), kGreen);  // from the band's middle down to 300 below it
  // This box lies wholly outside the band, so a clip left set after the masked subtree would make
  // it vanish.
  Picture(Box("after", root, {300, -300}, {200, 200}), kRed);
  Draw();
  EXPECT_EQ(AtPhone({0, 200}), kGreen) << "inside the band";
  EXPECT_EQ(AtPhone({0, 20}), kBlack) << "below the band, where the note reaches but the mask cuts it";
  EXPECT_EQ(AtPhone({300, -300}), kRed) << "the next item is not cut";
  EXPECT_EQ(AtPhone({380, -380}), kRed);
}

TEST_F(SceneRendererTest, ATurnedImageIsDrawnTurnedAndTakesTapsWhereItIsDrawn) {
  GameObject* bar = Box("bar", root, {0, 0}, {800, 100});
  Picture(bar, kRed);
  // Turned, the bar covers x ±50 and y ±400. The point {0, 300} is inside only when turned and
  // {300, 0} only when not, so the pair catches a turn that was ignored.
  bar->transform.localEulerAngles.z = 90;
  Draw();
  EXPECT_EQ(AtPhone({0, 300}), kRed) << "turned upright";
  EXPECT_EQ(AtPhone({300, 0}), kBlack);
  DrawList list = SceneView(world).Build();
  // The bar is the first item because the root draws nothing. Covers takes points from the phone's
  // bottom-left corner, hence the added 540 and 1170, and must agree with the turned drawing.
  EXPECT_TRUE(list.items[0].Covers({540, 1170 + 300}));
  EXPECT_FALSE(list.items[0].Covers({540 + 300, 1170}));
}

TEST_F(SceneRendererTest, AHomeSeenThroughItsCameraIsDrawnInPerspective) {
  // The home's kind of place: flat squares standing at z = 0, a camera 1000 in front of them.
  auto square = std::make_shared<Mesh>();
  square->vertices = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
  square->triangles = {0, 1, 2, 0, 2, 3};
  square->boneWeights.assign(4, BoneWeight{});
  GameObject* place = world.CreateObject("metaPlace");
  GameObject* eye = world.CreateObject("metaMapCam", place);
  // The camera stands at z -1000 and, with no rotation, looks along +z, so depth is an object's z
  // plus 1000.
  eye->AddComponent<Camera>()->SetLocalPlacement({0, 0, -1000}, {0, 0, 0});
  auto object = [&](Vec3 at) {
    GameObject* o = world.CreateObject("object", place);
    o->transform.localPosition = at;
    auto* r = o->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = square;
    // Each object is its own mesh's bone, so its transform alone places the square.
    r->bones = {o->ref()};
  };
  object({0, 0, 0});
  object({0, 300, 1000});  // twice as far: half the size, half as far from the middle
  Draw();
  // Half the screen height over the tangent of 30°, half of a 60° vertical field of view, is about
  // 2026.5. That makes the half sizes about 203 for the near square and 101 for the far one, whose
  // centre is about 304 up.
  const float focal = 2340.0f / 2 / std::tan(30 * 3.14159265f / 180);
  const float near = 100 * focal / 1000, far = 100 * focal / 2000;  // half sizes on screen
  EXPECT_EQ(AtPhone({0, 0}), kWhite);
  EXPECT_EQ(AtPhone({near - 10, near - 10}), kWhite);
  EXPECT_EQ(AtPhone({near + 10, 0}), kBlack);
  const float y = 300 * focal / 2000;
  // The far square starts about where the near one ends, 203 up, so the probe at 324 can only hit
  // the far one.
  EXPECT_EQ(AtPhone({far - 5, y + 20}), kWhite) << "the far one";
  EXPECT_EQ(AtPhone({far + 10, y + 20}), kBlack);
  // The camera moved up to the near square: it reaches behind the eye and is left out whole.
  eye->GetComponent<Camera>()->SetLocalPlacement({0, 0, 0}, {0, 0, 0});
  Draw();
  // The near square is now at depth 0, where dividing by depth has no meaning. The far one, at
  // depth 1000, is centred about 608 up and starts near 405, so it does not reach this point.
  EXPECT_EQ(AtPhone({0, 0}), kBlack);
  EXPECT_EQ(AtPhone({0, 300 * focal / 1000}), kWhite) << "the far one, now 1000 away";
}

// A home look: a card mesh carrying its picture by uv. The picture's top half is red and its bottom
// half green, so a picture drawn upside down or not at all (the flat stand-in colour) fails.
TEST_F(SceneRendererTest, AMeshWithAPictureDrawsThePictureAcrossItsUv) {
  app::window::SurfaceHandle picture(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA8888));
  // Surface rows count down from the top, so y 0 to 4 is the upper half.
  SDL_Rect top{0, 0, 8, 4}, bottom{0, 4, 8, 4};
  SDL_FillRect(picture.get(), &top, SDL_MapRGBA(picture->format, 255, 0, 0, 255));
  SDL_FillRect(picture.get(), &bottom, SDL_MapRGBA(picture->format, 0, 200, 0, 255));
  std::vector<char> bytes(4096);
  SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_EQ(IMG_SavePNG_RW(picture.get(), out, 0), 0) << IMG_GetError();
  bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
  SDL_RWclose(out);
  auto card = std::make_shared<Mesh>();
  card->vertices = {{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}};
  // v is 1 at the upper corners, while the picture's rows count from its top, so v has to be
  // flipped on the way to the texture for red to land above.
  card->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  card->triangles = {0, 1, 2, 0, 2, 3};
  card->boneWeights.assign(4, BoneWeight{});
  card->color = ColorOf(kNavy);  // the stand-in
  GameObject* look = Box("look", root, {0, 0}, {400, 400});
  auto* r = look->AddComponent<SkinnedMeshRenderer>();
  r->sharedMesh = card;
  r->bones = {look->ref()};
  r->picture = std::make_shared<Sprite>(Sprite{"bench-1", 8, 8, "", {}, std::make_shared<const std::string>(bytes.begin(), bytes.end())});
  Draw();
  // Exact red also shows that the card's navy is not mixed into the picture.
  EXPECT_EQ(AtPhone({0, 100}), kRed) << "the picture's top above";
  EXPECT_EQ(AtPhone({0, -100}), (Rgba{0, 200, 0, 255})) << "its bottom below";
  EXPECT_EQ(AtPhone({0, 300}), kBlack);
  r->picture = nullptr;
  Draw();
  EXPECT_EQ(AtPhone({0, 100}), kNavy) << "without its picture the card shows its flat colour";
}

TEST_F(SceneRendererTest, ASkinnedMeshFollowsItsBones) {
  GameObject* figure = Box("figure", root, {0, 0}, {100, 100});
  GameObject* hips = world.CreateObject("hips", figure);
  GameObject* arm = world.CreateObject("arm", hips);
  auto mesh = std::make_shared<Mesh>();
  // Two squares of 200: one on the hips, one on the arm.
  mesh->vertices = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0},
                    {-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
  // Index 99 is past the eight vertices, so that triangle has to be dropped without reading beyond
  // the array, and the four good ones still drawn.
  mesh->triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 6, 99};  // the last one is broken
  // The first four vertices follow bone 0 and the rest bone 1, each with its full weight in the
  // first slot. The numbers index the renderer's bones list, so hips must come before arm there.
  for (int i = 0; i < 8; ++i) mesh->boneWeights.push_back(BoneWeight{{i < 4 ? 0 : 1, 0, 0, 0}, {1, 0, 0, 0}});
  auto* skin = figure->AddComponent<SkinnedMeshRenderer>();
  skin->sharedMesh = mesh;
  skin->bones = {hips->ref(), arm->ref()};
  hips->transform.localPosition = {0, -400, 0};
  // The arm is a child of the hips, so it ends up at (0, -400) + (300, 0) = (300, -400), and its
  // square spans x 200 to 400.
  arm->transform.localPosition = {300, 0, 0};
  Draw();
  EXPECT_EQ(AtPhone({0, -400}), kWhite) << "the hips' square";
  EXPECT_EQ(AtPhone({300, -400}), kWhite) << "the arm's square, placed by the arm's parent too";
  EXPECT_EQ(AtPhone({0, 0}), kBlack);
  arm->transform.localEulerAngles.z = 90;
  // A square turned by 90° looks the same, so the scale is what shows: the half size falls from
  // 100 to 50, which puts the probe at 40 inside and the one at 80 outside.
  arm->transform.localScale = {0.5f, 0.5f, 1};
  Draw();
  EXPECT_EQ(AtPhone({300 + 40, -400 + 40}), kWhite);
  EXPECT_EQ(AtPhone({300 + 80, -400}), kBlack) << "the arm's square is half its size now";
}

}  // namespace
