// The layout lint on frames with faults planted in them: each fault a player would meet is found,
// named by the object at fault, and the same frame without it is clean.
#include "window/FrameLint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/SceneView.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "support/TempDir.h"
#include "window/SoftwareCanvas.h"

using namespace engine;

namespace {

constexpr Color kSlate{0.1f, 0.12f, 0.16f, 1}, kDarkBlue{0.1f, 0.3f, 0.7f, 1}, kWhite{1, 1, 1, 1}, kPaper{0.97f, 0.97f, 0.97f, 1},
                kOrange{0.9f, 0.5f, 0.1f, 1};

// A small screen on the reference phone: a backdrop, a button with its caption and a badge at its
// left end (drawn after the caption, clear of its letters), a note on a plate.
struct Frame {
  World world;
  GameObject* canvas = nullptr;
  GameObject* button = nullptr;
  GameObject* badge = nullptr;
  GameObject* note = nullptr;
  GameObject* plate = nullptr;

  Frame() {
    world.SetScreenSize(1080, 2340);
    canvas = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
    world.CreateUIObject("backdrop", canvas, RectTransform::Fill())->AddComponent<Image>()->color = kSlate;
    button = Box("btnPlay", canvas, {0, -400}, {600, 200});
    button->AddComponent<Image>()->color = kDarkBlue;
    button->AddComponent<Button>();
    Caption(Box("txtPlay", button, {0, 0}, {560, 160}), "PLAY");
    badge = Box("imgBadge", button, {-230, 0}, {90, 90});
    badge->AddComponent<Image>()->color = kOrange;
    plate = Box("imgPlate", canvas, {0, 400}, {800, 200});
    plate->AddComponent<Image>()->color = kSlate;
    note = Box("txtNote", plate, {0, 0}, {760, 160});
    Caption(note, "A note on a plate");
  }
  GameObject* Box(const std::string& name, GameObject* parent, Vec2 at, Vec2 size) {
    RectTransform r;
    r.anchoredPosition = at;
    r.sizeDelta = size;
    return world.CreateUIObject(name, parent, r);
  }
  static void Caption(GameObject* o, const std::string& text) {
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = 52;
    label->color = kWhite;
  }
};

struct LayoutLintTest : ::testing::Test {
  testing_support::SoftwareCanvas sdl{8, 8};  // the dummy drivers and SDL_ttf, for the lint's own surface
  app::window::FontLibrary fonts;
  testing_support::TempDir assets;
  app::window::FrameLint lint{fonts, assets.path()};
  DeviceProfile phone = DeviceProfile::DefaultAndroidPhone();

  std::vector<app::window::LintFinding> Check(Frame& frame) { return lint.Check(SceneView(frame.world).Build(), phone, false); }
};

TEST_F(LayoutLintTest, APlantedFaultIsFoundAndNamedAndTheCleanFrameHasNone) {
  ASSERT_TRUE(sdl.ok()) << SDL_GetError();
  {
    Frame clean;
    EXPECT_TRUE(Check(clean).empty()) << Check(clean).front().check << " " << Check(clean).front().path;
  }
  struct Case {
    const char* fault;
    std::function<void(Frame&)> plant;
    const char* check;
    const char* path;
  };
  const Case cases[] = {
      {"a label moved over a button", [](Frame& f) { f.note->rect.anchoredPosition = {0, -800}; }, "over-button", "canvas/imgPlate/txtNote"},
      {"a white label on a white plate", [](Frame& f) { f.plate->GetComponent<Image>()->color = kPaper; }, "contrast", "canvas/imgPlate/txtNote"},
      {"a button shrunk to 30 dp", [](Frame& f) { f.button->rect.sizeDelta = {77, 77}; }, "small-target", "canvas/btnPlay"},
      {"a label pushed past the top of the safe area", [](Frame& f) { f.plate->rect.anchoredPosition = {0, 1062}; }, "outside-safe-area",
       "canvas/imgPlate/txtNote"},
      {"a long text in a short box", [](Frame& f) { f.note->GetComponent<Text>()->text = std::string(400, 'W'); }, "cut", "canvas/imgPlate/txtNote"},
      {"a badge moved over its button's caption", [](Frame& f) { f.badge->rect.anchoredPosition = {-40, 0}; }, "picture-over-text",
       "canvas/btnPlay/txtPlay"},
      {"a picture laid over a note from elsewhere on the screen",
       [](Frame& f) {
         GameObject* sticker = f.Box("imgSticker", f.canvas, {-100, 400}, {120, 120});
         sticker->AddComponent<Image>()->color = kDarkBlue;
       },
       "picture-over-text", "canvas/imgPlate/txtNote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Frame frame;
    c.plant(frame);
    const auto findings = Check(frame);
    bool found = false;
    for (const auto& f : findings) found = found || (f.check == c.check && f.path == c.path);
    EXPECT_TRUE(found) << findings.size() << " finding(s), none " << c.check << " on " << c.path;
  }
}

// A picture over a caption is found by what it does to the letters: one faded to nearly nothing
// leaves them as drawn, and the finding names the picture that covers them.
TEST_F(LayoutLintTest, APictureOverACaptionIsJudgedByWhatItLeavesOfTheLetters) {
  ASSERT_TRUE(sdl.ok()) << SDL_GetError();
  const auto overText = [](const std::vector<app::window::LintFinding>& findings) {
    std::vector<app::window::LintFinding> found;
    for (const auto& f : findings)
      if (f.check == "picture-over-text") found.push_back(f);
    return found;
  };
  struct Case {
    float opacity;
    bool found;
  };
  for (const Case c : {Case{1, true}, Case{0.5f, true}, Case{0.05f, false}, Case{0, false}}) {
    SCOPED_TRACE(c.opacity);
    Frame frame;
    frame.badge->rect.anchoredPosition = {-40, 0};
    frame.badge->GetComponent<Image>()->color.a = c.opacity;
    const auto found = overText(Check(frame));
    ASSERT_EQ(found.size(), c.found ? 1u : 0u) << (found.empty() ? "" : found.front().detail);
    if (c.found) {
      EXPECT_EQ(found.front().path, "canvas/btnPlay/txtPlay");
      EXPECT_NE(found.front().detail.find("canvas/btnPlay/imgBadge"), std::string::npos) << found.front().detail;
    }
  }
  // A picture laid over the letters under a mask that shows only the button's left end.
  Frame masked;
  GameObject* slot = masked.Box("objBadgeSlot", masked.button, {-250, 0}, {100, 200});
  slot->AddComponent<RectMask>();
  masked.Box("imgCutBadge", slot, {210, 0}, {90, 90})->AddComponent<Image>()->color = kOrange;
  EXPECT_TRUE(overText(Check(masked)).empty()) << overText(Check(masked)).front().detail;
}

TEST(LayoutLintContrast, RatiosFollowRelativeLuminance) {
  EXPECT_NEAR(app::window::ContrastRatio({0, 0, 0, 255}, {255, 255, 255, 255}), 21.0, 0.01);
  EXPECT_NEAR(app::window::ContrastRatio({255, 255, 255, 255}, {255, 255, 255, 255}), 1.0, 0.001);
  EXPECT_NEAR(app::window::ContrastRatio({118, 118, 118, 255}, {255, 255, 255, 255}), 4.54, 0.02);
}

}  // namespace
