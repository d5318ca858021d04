// The game's own menu in the window, as a fresh install shows it: the level numbers, the energy
// gauge and the start button are drawn where the scene's layout puts them, and a tap at the start
// button's pixel starts the level. Each check compares two frames that differ in one widget only,
// so the pixels that changed are that widget's, wherever the stage's pictures lie behind it.
#include <gtest/gtest.h>

#include <functional>

#include "core/StageManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "window/SessionFixture.h"

using namespace engine;

namespace {

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive; empty while x1 < x0
  int pixels = 0;
};

struct MenuTest : testing_support::SessionFixture {
  std::vector<Uint8> Frame() {
    CaptureFrame();
    SDL_Surface* s = session->Capture();
    const auto* p = static_cast<const Uint8*>(s->pixels);
    return {p, p + s->pitch * s->h};
  }
  // Where two frames differ.
  Box Changed(const std::vector<Uint8>& a, const std::vector<Uint8>& b) const {
    SDL_Surface* s = session->Capture();
    Box box;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * s->pitch + x * 4);
        if (std::equal(a.begin() + static_cast<long>(at), a.begin() + static_cast<long>(at) + 4, b.begin() + static_cast<long>(at))) continue;
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y), box.pixels + 1};
      }
    return box;
  }
  // The pixels that `change` alters, between two frames of the same game step: each frame advances
  // the game by the real time since the last, and on a loaded machine a step can fall between two
  // frames and move the stage's animations, so a pair that straddles a step is taken again.
  Box ChangedBy(const std::function<void()>& change, const std::function<void()>& undo) {
    const auto& clock = session->app().world().clock();
    for (int attempt = 0; attempt < 200; ++attempt) {
      const std::vector<Uint8> before = Frame();
      const auto step = clock.frameCount();
      change();
      const std::vector<Uint8> after = Frame();
      undo();
      if (clock.frameCount() == step) return Changed(before, after);
    }
    ADD_FAILURE() << "no two frames in a row ran at the same game step";
    return {};
  }
  static void ExpectInside(const Box& changed, const app::window::PixelRect& r, const std::string& what) {
    EXPECT_GT(changed.pixels, 0) << what;
    EXPECT_GE(changed.x0, std::floor(r.x) - 1) << what;
    EXPECT_GE(changed.y0, std::floor(r.y) - 1) << what;
    EXPECT_LE(changed.x1, std::ceil(r.x + r.w) + 1) << what;
    EXPECT_LE(changed.y1, std::ceil(r.y + r.h) + 1) << what;
  }
};

TEST_F(MenuTest, AFreshInstallsMenuDrawsTheLevelNumbersTheEnergyGaugeAndTheStartButtonWhereTheLayoutPutsThem) {
  Start();
  ASSERT_TRUE(session->Frame());
  World& world = session->app().world();
  ASSERT_TRUE(world.FindObject("panelMenu")) << "the menu is open on the first frame";
  ASSERT_EQ(world.FindObject("txtMenuLevel")->GetComponent<Text>()->text, "1");
  ASSERT_EQ(world.FindObject("txtMenuNextLevel")->GetComponent<Text>()->text, "2");
  for (const char* label : {"txtMenuLevel", "txtMenuNextLevel"}) {
    Text* text = world.FindObject(label)->GetComponent<Text>();
    const std::string number = text->text;
    const Box changed = ChangedBy([&] { text->text = ""; }, [&] { text->text = number; });
    ExpectInside(changed, PixelsOf(label), label);
    EXPECT_GT(changed.pixels, 40) << label << ": the digit's ink";
  }

  Image* gauge = world.FindObject("imgMenuEnergyAmount")->GetComponent<Image>();
  ASSERT_FLOAT_EQ(gauge->fillAmount, 1) << "a fresh install's meter is full";
  const app::window::PixelRect bar = PixelsOf("imgMenuEnergyAmount");
  const Box emptied = ChangedBy([&] { gauge->SetFill(0.5f); }, [&] { gauge->SetFill(1); });
  ExpectInside(emptied, bar, "the gauge's emptied half");
  EXPECT_GE(emptied.x0, std::floor(bar.x + bar.w / 2) - 1) << "only its right half changed";
  EXPECT_GT(emptied.pixels, static_cast<int>(bar.w * bar.h / 2 * 0.8f));

  GameObject* start = world.FindObject("btnTapToStart");
  const app::window::PixelRect button = PixelsOf("btnTapToStart");
  const Box gone = ChangedBy([&] { start->SetActive(false); }, [&] { start->SetActive(true); });
  ExpectInside(gone, button, "the start button");
  EXPECT_GT(gone.pixels, static_cast<int>(button.w * button.h * 0.8f)) << "the button's face";
  EXPECT_EQ(ChangedBy([] {}, [] {}).pixels, 0) << "put back, the menu is as it was";
}

TEST_F(MenuTest, ATapAtTheStartButtonsPixelStartsTheLevel) {
  Start();
  ASSERT_TRUE(session->Frame());
  ASSERT_TRUE(FramesUntil([&] { return !engine::Input::Tappable(session->app().world()).empty(); }));
  ClickLeftEndOf("btnTapToStart");
  ASSERT_TRUE(session->Frame());
  EXPECT_TRUE(Raised("UIManager.OnTapToStartButtonPressed"));
  EXPECT_TRUE(Raised("StageManager.OnLevelStart"));
  EXPECT_EQ(session->app().world().FindObjectOfType<StageManager>()->stageState, EStageState::IntroAnim);
}

}  // namespace
