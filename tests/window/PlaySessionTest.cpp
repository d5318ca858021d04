// The window as a person uses it, on SDL's dummy drivers: the first frame shows the menu, a click
// is a tap at that point of the phone, the window letterboxes the phone, the device profile sets
// the window and the notch, adverts cover the game, Escape quits as a phone's back-out does.
#include "window/PlaySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "core/StageManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/runtime/Facades.h"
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

TEST_F(PlaySessionTest, AResizedWindowLetterboxesThePhoneAndTapsFollowIt) {
  Start();
  ASSERT_TRUE(session->Frame());
  const app::window::PixelRect before = PixelsOf("btnTapToStart");
  SDL_SetWindowSize(session->window(), 416, 468);  // 200 px wider: bars of 100 each side
  ASSERT_TRUE(session->Frame());
  EXPECT_FLOAT_EQ(session->view().Screen().x, 100);
  EXPECT_FLOAT_EQ(session->view().scale(), 0.2f);
  CaptureFrame();
  EXPECT_EQ(PixelAt(50, 234), kLetterbox);
  EXPECT_EQ(PixelAt(366, 234), kLetterbox);
  const app::window::PixelRect after = PixelsOf("btnTapToStart");
  EXPECT_FLOAT_EQ(after.x, before.x + 100) << "the phone moved whole";
  EXPECT_FLOAT_EQ(after.w, before.w);
  const int y = static_cast<int>(after.y + after.h / 2);
  ClickPixel(50, y);  // on the bar, at the button's height
  ASSERT_TRUE(session->Frame());
  EXPECT_FALSE(Raised("StageManager.OnLevelStart")) << "the letterbox is no part of the phone";
  ClickPixel(static_cast<int>(before.x + 10), y);  // where the button was before the resize: beside it now
  ASSERT_TRUE(session->Frame());
  EXPECT_FALSE(Raised("StageManager.OnLevelStart"));
  ClickLeftEndOf("btnTapToStart");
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
  const app::window::PixelRect button = PixelsOf("btnTapToStart");
  EXPECT_EQ(PixelAt(int(button.x + 10), int(button.y + button.h / 2)), (Rgba{46, 20, 84, 255})) << "the advert's page covers the button";
  ClickLeftEndOf("btnTapToStart");
  ASSERT_TRUE(session->Frame());
  EXPECT_FALSE(Raised("StageManager.OnLevelStart")) << "taps never reach the game under an advert";
  // The close button, in the safe area's top-right corner, counts down.
  const Rect safe = session->app().runtime().device.safeArea;
  const Vec2 close = session->PixelOf({safe.x + safe.width - 40 - 75, safe.y + safe.height - 40 - 75});
  const Rgba dial = PixelAt(int(close.x) + 3, int(close.y) - 12);
  EXPECT_GT(dial.r, 46) << "the dial of the seconds left";

  ASSERT_TRUE(FramesUntil([&] { return !ads.IsShowing(); }));
  ClickLeftEndOf("btnTapToStart");
  ASSERT_TRUE(session->Frame());
  EXPECT_TRUE(Raised("StageManager.OnLevelStart")) << "the game takes taps again once the advert is gone";
}

// A fresh install where the advert network says consent applies opens on the consent screen's first
// page: the game is silent while it shows, a click on its Accept button goes through the window's
// input path, and the sound comes back with the screen gone.
TEST_F(PlaySessionTest, TheConsentScreenOfAFreshInstallSilencesTheGameUntilItsAcceptIsClicked) {
  std::filesystem::create_directories(*options.dataDir);
  std::ofstream(*options.dataDir / "test-platform.json") << R"({"ads": {"consentDialogState": "applies", "initDelay": 0.1}})";
  Start();
  ASSERT_TRUE(session->Frame());
  app::window::WindowAudio& audio = session->audio();
  audio.SetMuted(false);  // the tester's mute off; the device stays closed, mixed here by hand
  const int tap = static_cast<int>(audio.tapSound().size());
  auto tapPeak = [&] {
    audio.PlayTap();
    std::vector<float> out(static_cast<std::size_t>(tap));
    audio.Mix(out.data(), tap);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    return peak;
  };
  auto shown = [&](const std::string& name) {
    for (const DrawItem& item : session->drawList().items)
      if (item.object->name() == name) return true;
    return false;
  };
  ASSERT_TRUE(FramesUntil([&] { return shown("page1AcceptButton"); })) << "page 0 of the consent screen";
  EXPECT_FLOAT_EQ(session->app().runtime().volume.value(), 0);
  EXPECT_EQ(tapPeak(), 0) << "the game is silent under the consent screen";

  ClickLeftEndOf("page1AcceptButton");
  ASSERT_TRUE(FramesUntil([&] { return !shown("page1AcceptButton"); })) << "Accept closes the screen";
  ASSERT_TRUE(session->Frame());
  EXPECT_FLOAT_EQ(session->app().runtime().volume.value(), 1) << "the device profile's volume back";
  EXPECT_GT(tapPeak(), 0.2f);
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

TEST_F(PlaySessionTest, AFrameThatLooksLikeTheOneOnScreenIsNotDrawnAgain) {
  Start();
  ASSERT_TRUE(session->Frame());
  // The menu of level 1 stands still once its idle scene has faded in.
  ASSERT_TRUE(FramesUntil([&] { return session->app().world().clock().unscaledTime() > 3; }));
  const long drawn = session->drawnFrames(), shown = session->presentedFrames();
  ASSERT_TRUE(FramesUntil([&] { return session->presentedFrames() >= shown + 30; }));
  EXPECT_EQ(session->drawnFrames(), drawn) << "nothing on the menu moved";
  session->app().world().FindObject("txtMenuLevel")->GetComponent<engine::Text>()->text = "7";
  ASSERT_TRUE(session->Frame());
  EXPECT_EQ(session->drawnFrames(), drawn + 1) << "a changed label is drawn";
  Key(SDLK_g);  // the graph moves every frame
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(session->Frame());
  EXPECT_EQ(session->drawnFrames(), drawn + 6);
}

TEST_F(PlaySessionTest, RedrawDrawsEveryFrame) {
  options.redraw = true;
  Start();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(session->Frame());
  EXPECT_EQ(session->drawnFrames(), 10);
  EXPECT_EQ(session->presentedFrames(), 10);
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

namespace {

// Each fresh install of the window draws its own A/B number unless --seed fixes it; the headless
// driver's repeatable default is its own (tests/app).
TEST_F(PlaySessionTest, EachFreshInstallDrawsItsOwnABNumberUnlessASeedIsGiven) {
  const std::filesystem::path assets = dir.path() / "assets";
  std::filesystem::copy(testing_support::kBuiltAssets, assets, std::filesystem::copy_options::recursive);
  nlohmann::ordered_json settings;
  {
    std::ifstream in(assets / "TandemSettings.json");
    settings = nlohmann::ordered_json::parse(in);
  }
  settings["ABTestElements"] = nlohmann::json::array({{{"Percent", 1}, {"Name", "look"}, {"GroupCount", 1000}}});
  std::ofstream(assets / "TandemSettings.json") << settings.dump();
  options.assetsDir = assets;

  auto numberOfAFreshInstall = [&](const std::string& folder) {
    options.dataDir = dir.path() / folder;
    Start();
    EXPECT_TRUE(session->Frame());
    const float number = engine::PlayerPrefs::GetFloat("abr_look", -1);
    session.reset();
    return number;
  };
  const float first = numberOfAFreshInstall("first"), second = numberOfAFreshInstall("second");
  EXPECT_GE(first, 0.0f);
  EXPECT_GE(second, 0.0f);
  EXPECT_NE(first, second) << "two installs, two draws";

  options.seed = 1;
  const float seeded = numberOfAFreshInstall("seeded-a");
  EXPECT_EQ(numberOfAFreshInstall("seeded-b"), seeded) << "--seed repeats the draw";
}

}  // namespace
