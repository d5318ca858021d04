// The window as a person uses it, on SDL's dummy drivers: the first frame shows the menu, a click
// is a tap at that point of the phone, the window letterboxes the phone, the device profile sets
// the window and the notch, adverts cover the game, Escape quits as a phone's back-out does.
#include "app/window/PlaySession.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/StageManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/runtime/Facades.h"
#include "ui/UIManager.h"
#include "window/SessionFixture.h"

using namespace engine;
using testing_support::Rgba;

namespace {

const Rgba kLetterbox{32, 32, 36, 255};

// The component a test puts in the scene to see the application notices arrive.
struct NoticeWatcher : Component {
  std::vector<std::string>* seen = nullptr;
  void OnApplicationPause(bool paused) override { seen->push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { seen->push_back("quit"); }
};

struct PlaySessionTest : testing_support::SessionFixture {
  // A start button of the menu's kind, until the menu's own lands: its click raises the channel
  // the menu's tap-to-start raises. Centred at `pos` from the screen's centre.
  GameObject* AddStartButton(Vec2 pos = {0, -500}, Vec2 size = {600, 200}) {
    World& w = session->app().world();
    GameObject* canvas = w.CreateUIObject("testCanvas", nullptr, RectTransform::Fill());
    RectTransform r;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    GameObject* button = w.CreateUIObject("btnStartHere", canvas, r);
    button->AddComponent<Image>()->color = {1, 0.55f, 0.1f, 1};
    button->AddComponent<Button>()->AddListener([] { UIManager::OnTapToStartButtonPressed.Raise(); });
    return button;
  }
  Vec2 Centre(Vec2 offset) const {
    const Rect s = session->app().world().screen();
    return {s.width / 2 + offset.x, s.height / 2 + offset.y};
  }
  StageManager& Stages() { return *session->app().world().FindObjectOfType<StageManager>(); }
};

TEST_F(PlaySessionTest, TheFirstFrameShownIsTheMenuOfTheLevel) {
  Start();
  ASSERT_TRUE(session->Frame());
  EXPECT_EQ(session->presentedFrames(), 1);
  EXPECT_TRUE(Raised("LevelManager.OnLevelSelected")) << "the level was selected before anything was shown";
  bool idleShown = false;
  for (const DrawItem& item : session->drawList().items) idleShown = idleShown || item.object->Path().starts_with("stageHolder/Level 1 idle");
  EXPECT_TRUE(idleShown) << "the first frame draws the level's idle scene";
  EXPECT_EQ(Stages().stageState, EStageState::IntroIdle);
}

TEST_F(PlaySessionTest, ATapAtTheStartButtonsPixelStartsTheLevel) {
  Start();
  ASSERT_TRUE(session->Frame());
  AddStartButton();
  ClickPhone(Centre({-350, -500}));  // beside the button: nothing
  ASSERT_TRUE(session->Frame());
  EXPECT_FALSE(Raised("StageManager.OnLevelStart"));
  CaptureFrame();
  const Vec2 pixel = session->PixelOf(Centre({200, -500}));
  EXPECT_EQ(PixelAt(int(pixel.x), int(pixel.y)), (Rgba{255, 140, 26, 255})) << "the button is drawn where the tap goes";
  ClickPhone(Centre({200, -500}));
  ASSERT_TRUE(session->Frame());
  EXPECT_TRUE(Raised("UIManager.OnTapToStartButtonPressed"));
  EXPECT_TRUE(Raised("StageManager.OnLevelStart"));
  EXPECT_EQ(Stages().stageState, EStageState::IntroAnim);
}

TEST_F(PlaySessionTest, AResizedWindowLetterboxesThePhoneAndTapsFollowIt) {
  Start();
  ASSERT_TRUE(session->Frame());
  AddStartButton();
  SDL_SetWindowSize(session->window(), 416, 468);  // 200 px wider: bars of 100 each side
  ASSERT_TRUE(session->Frame());
  EXPECT_FLOAT_EQ(session->view().Screen().x, 100);
  EXPECT_FLOAT_EQ(session->view().scale(), 0.2f);
  CaptureFrame();
  EXPECT_EQ(PixelAt(50, 234), kLetterbox);
  EXPECT_EQ(PixelAt(366, 234), kLetterbox);
  ClickPixel(50, 334);  // on the bar, at the button's height
  ASSERT_TRUE(session->Frame());
  EXPECT_FALSE(Raised("StageManager.OnLevelStart")) << "the letterbox is no part of the phone";
  ClickPixel(100 + 108, 334);  // the button's centre, moved with the phone
  ASSERT_TRUE(session->Frame());
  EXPECT_TRUE(Raised("StageManager.OnLevelStart"));
}

TEST_F(PlaySessionTest, TheDeviceProfileSetsTheWindowAndShowsTheNotchDark) {
  options.deviceFile = testing_support::kBuiltAssets / "devices" / "iphone.json";
  Start();
  int w = 0, h = 0;
  SDL_GetWindowSize(session->window(), &w, &h);
  EXPECT_EQ(w, 234);  // 1170 × 2532 at 0.2
  EXPECT_EQ(h, 506);
  EXPECT_NE(std::string(SDL_GetWindowTitle(session->window())).find("IPhonePlayer"), std::string::npos);
  CaptureFrame();
  // The safe area ends 2391 up; above it, 141 units (28 px) of status bar with the notch in the middle.
  EXPECT_EQ(PixelAt(117, 10), (Rgba{0, 0, 0, 255})) << "the notch";
  // The bars darken whatever the app draws under them.
  for (auto [x, y, what] : {std::tuple{10, 10, "the status bar"}, std::tuple{10, 503, "the gesture bar below the safe area"}}) {
    const Rgba bar = PixelAt(x, y);
    EXPECT_LE(std::max({bar.r, bar.g, bar.b}), 40) << what << " " << bar;
  }
}

TEST_F(PlaySessionTest, AnAdvertCoversTheGameWithItsCountdownAndTakesTheTaps) {
  std::filesystem::create_directories(*options.dataDir);
  std::ofstream(*options.dataDir / "test-platform.json")
      << R"({"ads": {"initDelay": 0.1, "onScreenSeconds": 1.5, "defaultUnit": {"loadDelay": 0.1}}})";
  Start();
  ASSERT_TRUE(session->Frame());
  AddStartButton();
  auto& ads = session->app().phone().ads;
  ads.SetSdkKey("test-key");
  ads.InitializeSdk();
  ASSERT_TRUE(FramesUntil([&] { return ads.IsInitialized(); }));
  ads.LoadRewardedAd("unit-1");
  ASSERT_TRUE(FramesUntil([&] { return ads.IsRewardedAdReady("unit-1"); }));
  ads.ShowRewardedAd("unit-1");
  ASSERT_TRUE(ads.IsShowing());
  ASSERT_TRUE(FramesUntil([&] { return Noted("ad", "displayed"); })) << "the network says so on a later frame";
  CaptureFrame();
  const Vec2 button = session->PixelOf(Centre({200, -500}));
  EXPECT_EQ(PixelAt(int(button.x), int(button.y)), (Rgba{46, 20, 84, 255})) << "the advert's page covers the button";
  ClickPhone(Centre({200, -500}));
  ASSERT_TRUE(session->Frame());
  EXPECT_FALSE(Raised("StageManager.OnLevelStart")) << "taps never reach the game under an advert";
  // The close button, in the safe area's top-right corner, counts down.
  const Rect safe = session->app().runtime().device.safeArea;
  const Vec2 close = session->PixelOf({safe.x + safe.width - 40 - 75, safe.y + safe.height - 40 - 75});
  const Rgba dial = PixelAt(int(close.x) + 3, int(close.y) - 12);
  EXPECT_GT(dial.r, 46) << "the dial of the seconds left";

  ASSERT_TRUE(FramesUntil([&] { return !ads.IsShowing(); }));
  ClickPhone(Centre({200, -500}));
  ASSERT_TRUE(session->Frame());
  EXPECT_TRUE(Raised("StageManager.OnLevelStart")) << "the game takes taps again once the advert is gone";
}

TEST_F(PlaySessionTest, EscapeQuitsAsAPhonesBackOutDoes) {
  Start();
  ASSERT_TRUE(session->Frame());
  std::vector<std::string> notices;
  GameObject* o = session->app().world().CreateObject("watcher");
  o->AddComponent<NoticeWatcher>()->seen = &notices;
  PlayerPrefs::SetInt("windowTest", 7);
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(session->Frame());
  EXPECT_TRUE(session->ended());
  EXPECT_EQ(notices, (std::vector<std::string>{"pause", "quit"}));
  EXPECT_FALSE(session->Frame()) << "no frame after the end";
  session.reset();
  // The preferences were saved: a new app on the same folder reads them.
  Start();
  EXPECT_EQ(PlayerPrefs::GetInt("windowTest", 0), 7);
}

TEST_F(PlaySessionTest, ClosingTheWindowQuitsToo) {
  Start();
  ASSERT_TRUE(session->Frame());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(session->Frame());
  EXPECT_TRUE(session->ended());
}

TEST_F(PlaySessionTest, FramesEndsTheSessionAfterThatManyShown) {
  options.frames = 4;
  Start();
  int shown = 0;
  while (session->Frame()) ++shown;
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(session->presentedFrames(), 4);
}

TEST_F(PlaySessionTest, TesterOverlaysAreOffUntilTheirKeys) {
  Start();
  CaptureFrame();
  SDL_Surface* plain = session->Capture();
  std::vector<Uint8> before(static_cast<Uint8*>(plain->pixels), static_cast<Uint8*>(plain->pixels) + plain->pitch * plain->h);
  Key(SDLK_e);
  Key(SDLK_g);
  CaptureFrame();
  SDL_Surface* shown = session->Capture();
  std::vector<Uint8> after(static_cast<Uint8*>(shown->pixels), static_cast<Uint8*>(shown->pixels) + shown->pitch * shown->h);
  EXPECT_NE(before, after) << "the inspector and the graph show";
  // The inspector lists the events the analytics facade handed out.
  EXPECT_GT(session->renderer().texts().size(), 2u);
  Key(SDLK_e);
  Key(SDLK_g);
  CaptureFrame();
  SDL_Surface* again = session->Capture();
  std::vector<Uint8> hidden(static_cast<Uint8*>(again->pixels), static_cast<Uint8*>(again->pixels) + again->pitch * again->h);
  EXPECT_EQ(before.size(), hidden.size());
}

}  // namespace
