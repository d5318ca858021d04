// The window's smaller parts on their own: fill shapes, the sound, the event log, the probe, the
// text cache's bounds and the play script's commands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>

#include "window/EventInspector.h"
#include "window/EventLog.h"
#include "window/FillShape.h"
#include "window/FontLibrary.h"
#include "window/ObjectProbe.h"
#include "window/PictureDecoder.h"
#include "window/PlayScript.h"
#include "window/RendererChoice.h"
#include "window/SameLook.h"
#include "window/TextCache.h"
#include "window/TextPanel.h"
#include "window/WindowAudio.h"
#include "engine/render/SceneView.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/analytics/EventParams.h"
#include "support/TempDir.h"
#include "window/SoftwareCanvas.h"

using namespace engine;
using namespace app::window;

namespace {

// Adds half the absolute cross product of two edges of each triangle, so winding does not matter
// and an empty shape measures 0. Overlapping triangles would count twice, which makes a right
// total a check that the pieces do not overlap as well.
float Area(const std::vector<UnitTriangle>& shape) {
  float area = 0;
  for (const auto& t : shape)
    area += std::fabs((t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) - (t.p[2].x - t.p[0].x) * (t.p[1].y - t.p[0].y)) / 2;
  return area;
}

TEST(FillShapeTest, EachMethodShowsItsShareOfTheSquare) {
  for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical})
    for (bool fromEnd : {false, true})
      for (float amount : {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        // Names the method, end and amount in any failure below, since the same check runs for 32
        // combinations.
        SCOPED_TRACE(testing::Message() << int(method) << " " << fromEnd << " " << amount);
        EXPECT_NEAR(Area(FillShape(method, amount, fromEnd)), amount, 1e-5);
      }
  // The radial fill sweeps an angle: at each eighth (a corner or an edge's middle) the share of the
  // area is the amount; between them the cut follows the edge.
  for (bool fromEnd : {false, true}) {
    // Eighths are exact in binary, so the amount passed in carries no rounding of its own.
    for (int eighths = 0; eighths <= 8; ++eighths)
      EXPECT_NEAR(Area(FillShape(FillMethod::Radial360, eighths / 8.0f, fromEnd)), eighths / 8.0f, 1e-5) << eighths << "/8";
    // A tenth is 36°: a right triangle with legs 0.5 (centre to top) and 0.5·tan 36°.
    const float tenth = 0.5f * 0.5f * (0.5f * std::tan(36.0f * 3.14159265f / 180));
    // The triangle's area is about 0.0908 and not 0.1: the amount is a share of the turn, and
    // equals the share of the area only at the eighths.
    EXPECT_NEAR(Area(FillShape(FillMethod::Radial360, 0.1f, fromEnd)), tenth, 1e-5);
  }
  // Zero, negative and not-a-number amounts must all give no triangles. NaN needs its own check
  // because every ordered comparison with it is false, so a plain clamp may let it through.
  EXPECT_TRUE(FillShape(FillMethod::Radial360, -1, false).empty());
  EXPECT_TRUE(FillShape(FillMethod::Radial360, std::nanf(""), false).empty());
  EXPECT_NEAR(Area(FillShape(FillMethod::Radial360, 7, false)), 1, 1e-6) << "past full is full";
}

TEST(FillShapeTest, TheRadialSweepStartsAtTwelveAndTurnsClockwise) {
  // An eighth: the triangle from the top centre to the top-right corner.
  auto eighth = FillShape(FillMethod::Radial360, 0.125f, false);
  // One triangle with legs of 0.5 has the area 0.125, the whole eighth. The assertion also guards
  // the index below.
  ASSERT_EQ(eighth.size(), 1u);
  for (const auto& p : eighth[0].p) EXPECT_GE(p.x, 0.5f - 1e-6) << "right of twelve";
  auto back = FillShape(FillMethod::Radial360, 0.125f, true);
  ASSERT_EQ(back.size(), 1u);
  for (const auto& p : back[0].p) EXPECT_LE(p.x, 0.5f + 1e-6) << "anticlockwise: left of twelve";
  // Filling 0.3 from the far end leaves x from 0.7 to 1. In the vertical case y counts upwards, so
  // 0.3 from the start covers y from 0 to 0.3.
  for (const auto& t : FillShape(FillMethod::Horizontal, 0.3f, true))
    for (const auto& p : t.p) EXPECT_GE(p.x, 0.7f - 1e-6) << "from the right edge";
  for (const auto& t : FillShape(FillMethod::Vertical, 0.3f, false))
    for (const auto& p : t.p) EXPECT_LE(p.y, 0.3f + 1e-6) << "from the bottom edge";
}

TEST(SameLookTest, TwoListsLookTheSameUntilSomethingVisibleChanges) {
  World world;
  GameObject* canvas = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  GameObject* box = world.CreateUIObject("box", canvas, RectTransform::Fill());
  Image* image = box->AddComponent<Image>();
  Text* label = world.CreateUIObject("label", canvas, RectTransform::Fill())->AddComponent<Text>();
  label->text = "1";
  auto button = box->AddComponent<Button>();
  // The reference list for the whole test. Every later comparison builds a new list from the world
  // as it then stands, so each change has to be undone before the next one is tried.
  const DrawList before = SceneView(world).Build();
  EXPECT_TRUE(SameLook(before, SceneView(world).Build()));
  // The button stays off for the rest of the test, so the comparisons after each undo also show
  // that this difference is ignored.
  button->interactable = false;
  EXPECT_TRUE(SameLook(before, SceneView(world).Build())) << "what takes taps is no part of the look";
  struct Change {
    const char* what;
    std::function<void()> make, undo;
  };
  // Each undo must put back exactly the value the object had when the reference list was built, or
  // the second check in the loop fails. A new visible property belongs here as another make and
  // undo pair.
  for (const Change& c : {Change{"text", [&] { label->text = "2"; }, [&] { label->text = "1"; }},
                          Change{"fill", [&] { image->SetFill(0.5f); }, [&] { image->SetFill(1); }},
                          Change{"colour", [&] { image->color.g = 0.5f; }, [&] { image->color.g = 1; }},
                          Change{"place", [&] { box->rect.anchoredPosition.x = 3; }, [&] { box->rect.anchoredPosition.x = 0; }},
                          Change{"turn", [&] { box->transform.localEulerAngles.z = 5; }, [&] { box->transform.localEulerAngles.z = 0; }},
                          Change{"hidden", [&] { box->SetActive(false); }, [&] { box->SetActive(true); }}}) {
    c.make();
    EXPECT_FALSE(SameLook(before, SceneView(world).Build())) << c.what;
    c.undo();
    EXPECT_TRUE(SameLook(before, SceneView(world).Build())) << c.what << " undone";
  }
}

TEST(TextureSizeForTest, APictureIsMadeAtTheSizeItIsDrawnInStepsOf64) {
  struct Case {
    int sw, sh;
    float dw, dh;
    int w, h;
  };
  // In the first case 432 goes up to 448, which is 7 × 64, and the height follows from the
  // picture's aspect: 1920 × 448 / 1080 = 796.4, so 796. The height is not rounded to a step
  // itself, or 768, already 12 × 64, would have stayed.
  for (const Case& c : {Case{1080, 1920, 432, 768, 448, 796},   // the drawn size, rounded up, aspect kept
                        Case{1080, 1920, 1080, 1920, 1080, 1920},  // drawn at its own size
                        Case{140, 320, 400, 900, 140, 320},       // never larger than the picture
                        Case{1000, 1000, 0, 0, 64, 64}}) {        // a step at least
    // The second case shows the cap: 1080 rounded up to a step would be 1088, more than the
    // picture has, so its own size is used.
    const auto [w, h] = TextureSizeFor(c.sw, c.sh, c.dw, c.dh);
    EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh << " at " << c.dw;
    EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh << " at " << c.dw;
  }
}

// Mixes the next stretch of sound and returns its loudest sample. Mixing moves playback on, so
// successive calls hear successive stretches and the order of calls in a test matters.
float Peak(WindowAudio& audio, int samples) {
  std::vector<float> out(static_cast<std::size_t>(samples));
  audio.Mix(out.data(), samples);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  return peak;
}

TEST(WindowAudioTest, TheTapFollowsTheMasterVolumeAndTheAdvertPlaysOverTheMutedGame) {
  WindowAudio audio;  // not opened: mixed by hand as the audio thread would
  const int tap = static_cast<int>(audio.tapSound().size());
  // With an empty tap sound the peaks below would be taken over no samples and read 0, so the
  // silence checks would pass without testing anything.
  ASSERT_GT(tap, 0);
  EXPECT_EQ(Peak(audio, 1000), 0) << "silence until something plays";
  audio.PlayTap();
  // Mixes exactly the length of the tap, which uses it up; the next 1000 samples must then be
  // silent.
  const float loud = Peak(audio, tap);
  EXPECT_GT(loud, 0.2f);
  EXPECT_EQ(Peak(audio, 1000), 0) << "a tap plays once";
  audio.SetMasterVolume(0.5f);
  audio.PlayTap();
  // The volume scales linearly: half the volume gives half the peak measured at full volume.
  EXPECT_NEAR(Peak(audio, tap), loud / 2, 1e-4);
  audio.SetMasterVolume(0);
  audio.PlayTap();
  EXPECT_EQ(Peak(audio, tap), 0) << "the game muted (as during an advert)";
  // The master volume is still 0 here, so whatever is heard now comes from the advert and not from
  // the game.
  audio.SetAdvertPlaying(true);
  EXPECT_GT(Peak(audio, audio.sampleRate()), 0.1f) << "the advert's own sound";
  // Asks for twice as many samples as the advert's sound holds, so the mix has to run past its
  // end.
  EXPECT_GT(Peak(audio, static_cast<int>(audio.advertSound().size()) * 2), 0.1f) << "looped";
  // The mute is separate from the master volume: the advert is still playing and ignores the
  // volume, yet nothing may come through.
  audio.SetMuted(true);
  EXPECT_EQ(Peak(audio, audio.sampleRate()), 0) << "the tester's mute silences everything";
  audio.SetMuted(false);
  audio.SetAdvertPlaying(false);
  EXPECT_EQ(Peak(audio, audio.sampleRate()), 0);
  audio.SetMasterVolume(std::nanf(""));
  audio.PlayTap();
  EXPECT_EQ(Peak(audio, tap), 0) << "a volume that is no number plays nothing";
}

TEST(WindowAudioTest, OpensOnTheDummyDriver) {
  // SDL reads these variables when its audio starts, so they must be set before the device is
  // opened.
  testing_support::UseDummySdlDrivers();
  WindowAudio audio;
  std::string error;
  ASSERT_TRUE(audio.Open(error)) << error;
  EXPECT_TRUE(audio.open());
  audio.PlayTap();
  audio.Update();
}

TEST(EventLogTest, KeepsTheLastLinesOfEventsAndStandIns) {
  double now = 1.5;
  // The log asks this clock for the time of each line. It stays at 1.5 throughout, which is why
  // every expected line begins with the same padded 1.50.
  auto log = std::make_shared<EventLog>([&] { return now; });
  EventLog::Endpoint endpoint(log);
  endpoint.LogCustomEvent("MoneyLog", Tandem::EventParams{{"UsedMoney", 0}, {"TotalMoney", 10}});
  // The journal's "k" becomes the line's label and is left out of the JSON that follows it.
  log->AddJournal(platform::Journal::Line{{"k", "ad"}, {"e", "show"}, {"unit", "u"}});
  ASSERT_EQ(log->lines().size(), 2u);
  EXPECT_EQ(log->lines()[0], "    1.50 MoneyLog {\"UsedMoney\":0,\"TotalMoney\":10}");
  EXPECT_EQ(log->lines()[1], "    1.50 ad {\"e\":\"show\",\"unit\":\"u\"}");
  // With the two lines above this makes kLines + 12 added in all. The total counts them all while
  // only the last kLines are kept, and the newest carries the index kLines + 9.
  for (std::size_t i = 0; i < EventLog::kLines + 10; ++i) log->Add("x", std::to_string(i));
  EXPECT_EQ(log->lines().size(), EventLog::kLines);
  EXPECT_EQ(log->total(), EventLog::kLines + 12);
  EXPECT_EQ(log->lines().back(), "    1.50 x " + std::to_string(EventLog::kLines + 9));
  // Drops the test's own reference. The endpoint must not keep the log alive, and must accept
  // events after it has gone.
  log.reset();
  endpoint.LogCustomEvent("late", {});  // the log is gone: nothing happens
}

// A software canvas with the painter the tester overlays draw with.
struct PaintedCanvas {
  // Members are built in the order they are declared, whatever this list says, and destroyed in
  // reverse. The canvas must stay first: the cache and the painter take its renderer, and must go
  // before the renderer and SDL_ttf are shut down.
  PaintedCanvas(int width, int height) : canvas(width, height), texts(canvas.renderer(), fonts), painter(canvas.renderer(), texts) {}
  testing_support::SoftwareCanvas canvas;
  FontLibrary fonts;
  TextCache texts;
  OverlayPainter painter;
};

TEST(EventInspectorTest, ScrollingBackHoldsTheViewWhileLinesArrive) {
  PaintedCanvas paint(400, 300);
  ASSERT_TRUE(paint.canvas.ok());
  OverlayPainter& painter = paint.painter;
  EventLog log([] { return 0.0; });
  for (int i = 0; i < 50; ++i) log.Add("e", std::to_string(i));
  EventInspector inspector;
  inspector.Scroll(5);
  inspector.Draw(painter, log, {0, 0, 400, 300});
  EXPECT_EQ(inspector.back(), 5);
  // One line arriving moves the end on by one, so a view 5 lines back must become 6 back to keep
  // showing the same lines.
  log.Add("e", "new");
  inspector.Draw(painter, log, {0, 0, 400, 300});
  EXPECT_EQ(inspector.back(), 6) << "held on the same lines";
  inspector.Scroll(-100);
  EXPECT_EQ(inspector.back(), 0) << "back at the end, following";
  // Scroll is not given the log, so the limit is checked after a Draw, which is. The log holds 50
  // + 1 lines by now, and 50 back from the newest is the oldest.
  inspector.Scroll(1000);
  inspector.Draw(painter, log, {0, 0, 400, 300});
  EXPECT_EQ(inspector.back(), 50) << "no further back than the oldest line";
}

// A key list in a narrow panel: cut, a long line keeps to one row; wrapped, it goes on in the next
// row and nothing is drawn past the panel's right edge either way.
TEST(TextPanelTest, AWrappedLineGoesOnUnderItselfInsteadOfRunningOffThePanel) {
  PaintedCanvas paint(400, 200);
  ASSERT_TRUE(paint.canvas.ok());
  testing_support::SoftwareCanvas& canvas = paint.canvas;
  OverlayPainter& painter = paint.painter;
  const std::vector<std::string> lines{"1 2 3 4 5    next adverts: watch, close-early, late-reward 2, fail, none"};
  const auto inkInRow = [&](int row) {  // light pixels of the second text row (title, line, then its rest)
    // Row 0 starts at pixel 24 and row 1 at 40. Counting 14 of the 16 pixels keeps a neighbouring
    // row's ink out.
    const int top = 6 + 16 + 2 + row * 16;
    return canvas.Count(0, top, 200, top + 14, [](testing_support::Rgba c) { return c.r > 150; });
  };
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "cut");
    // Wipes the ink of the pass before, which would otherwise be counted in this one.
    canvas.Clear({0, 0, 0, 255});
    TextPanelStyle style;
    style.wrap = wrap;
    // The result is 1 in both modes: a line wrapped over several rows still counts as one line.
    EXPECT_EQ(DrawTextPanel(painter, {0, 0, 200, 200}, "keys", lines, 0, style), 1);
    // SDL may queue draw calls; the flush makes them reach the surface before its pixels are read.
    SDL_RenderFlush(canvas.renderer());
    EXPECT_GT(inkInRow(0), 0);
    EXPECT_EQ(inkInRow(1) > 0, wrap) << "the rest of the line shows only when wrapped";
    // Starts two pixels beyond the panel's edge at 200, leaving a little room at the border
    // itself.
    EXPECT_EQ(canvas.Count(202, 0, 400, 200, [](testing_support::Rgba c) { return c.r > 150; }), 0) << "nothing past the panel";
  }
}

TEST(ObjectProbeTest, NamesWhatIsUnderThePointAndWhatATapWouldDo) {
  World world;
  GameObject* canvas = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  RectTransform box;
  box.sizeDelta = {400, 200};
  GameObject* button = world.CreateUIObject("btnGo", canvas, box);
  button->AddComponent<Image>();
  auto* widget = button->AddComponent<Button>();
  GameObject* label = world.CreateUIObject("label", button, RectTransform::Fill());
  label->AddComponent<Text>()->text = "GO";
  const Vec2 centre = world.screen().Center();
  // The probe works on a draw list, not on the world, so a change to the world shows only once the
  // list is built again, as is done below after the button is turned off.
  DrawList list = SceneView(world).Build();
  ProbeResult probe = Probe(list, centre);
  EXPECT_EQ(probe.path, "canvas/btnGo/label") << "the label on top, though it takes no taps";
  EXPECT_EQ(probe.tap, "a tap here clicks canvas/btnGo");
  widget->interactable = false;
  list = SceneView(world).Build();
  EXPECT_EQ(Probe(list, centre).tap, "a tap here reaches, not interactable, canvas/btnGo");
  // This corner is outside the button's 400 × 200 box. The canvas fills the screen but has nothing
  // to draw, so no item is found.
  EXPECT_EQ(Probe(list, {1, 1}).item, nullptr);
}

TEST(TextCacheTest, RunsUnusedForAWhileAreLetGo) {
  testing_support::SoftwareCanvas canvas(64, 64);
  ASSERT_TRUE(canvas.ok());
  FontLibrary fonts;
  TextCache texts(canvas.renderer(), fonts);
  for (int i = 0; i < 5; ++i) ASSERT_NE(texts.Get("00:0" + std::to_string(i), Face::Sans, 20, 0, LineAlign::Center), nullptr);
  EXPECT_EQ(texts.size(), 5u);
  // Runs past kKeepFrames, with EndFrame closing each frame. The four texts last asked for before
  // the loop grow too old and go, while the one fetched every frame stays.
  for (std::uint64_t frame = 0; frame < TextCache::kKeepFrames + 61; ++frame) {
    texts.Get("00:04", Face::Sans, 20, 0, LineAlign::Center);  // the one still shown
    texts.EndFrame();
  }
  EXPECT_EQ(texts.size(), 1u);
  // Still the five renders from the start: the repeated fetches in the loop were served from the
  // cache.
  EXPECT_EQ(texts.renders(), 5u);
  // Empty text and a size of 0 both give null, so a caller must be ready for no texture.
  EXPECT_EQ(texts.Get("", Face::Sans, 20, 0, LineAlign::Center), nullptr);
  EXPECT_EQ(texts.Get("x", Face::Sans, 0, 0, LineAlign::Center), nullptr);
}

// A host that keeps what the script asked for.
struct FakeHost : ScriptHost {
  double time = 0;
  std::vector<std::string> done;
  // The comma records the call first and then gives the result. An empty result means success;
  // other text is the reason for failure, which the script reports through Error.
  std::string Tap(const std::string& name) override { return done.push_back("tap " + name), name == "gone" ? "no active object named gone" : ""; }
  std::string MoveClock(double s) override { return done.push_back("clock " + std::to_string(s)), ""; }
  std::string SetAdPolicy(const std::string& p) override { return done.push_back("ad " + p), ""; }
  std::string Screenshot(const std::string& f, const std::optional<std::string>& n) override {
    return done.push_back("shot " + f + (n ? " " + *n : "")), "";
  }
  void Echo(const std::string& t) override { done.push_back("echo " + t); }
  void Error(const std::string& t) override { done.push_back("error " + t); }
  double UnscaledTime() const override { return time; }
  // A quarter is exact in binary, so two steps add up to exactly the 0.5 s that the script waits
  // for.
  double Step() const override { return 0.25; }
};

TEST(PlayScriptTest, CommandsRunBetweenTheFramesTheyAskFor) {
  std::istringstream in("# a comment\n\ntap btnTapToStart\nframes 2\nwait 0.5\nscreenshot a.png panelMenu\necho  hi there \n"
                        "wait -1\nframes x\nclock 2\nad watch\ntap gone\nscreenshot\nfly\n");
  PlayScript script(in);
  FakeHost host;
  std::vector<int> steps;
  // Advance runs commands until one needs a frame, then returns how many steps that frame takes.
  // The loop ends on an empty optional and not on 0, which is a frame without a step.
  while (auto n = script.Advance(host)) {
    steps.push_back(*n);
    // The host's clock has to move by the steps asked for, because the wait is measured in time.
    host.time += *n * host.Step();
    ASSERT_LT(steps.size(), 50u);
  }
  EXPECT_TRUE(script.done());
  EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 0})) << "2 frames, then 0.5 s at 0.25 s a step, then the screenshot's frame";
  // A bad line is reported and the script goes on with the next. Comments and blank lines leave no
  // entry, and the spaces around the echoed text are trimmed.
  EXPECT_EQ(host.done, (std::vector<std::string>{
                           "tap btnTapToStart", "shot a.png panelMenu", "echo hi there",
                           "error wait: expected seconds from 0 to 1000000, got '-1'",
                           "error frames: expected a whole number from 0 to 10000000, got 'x'", "clock 2.000000", "ad watch", "tap gone",
                           "error tap gone: no active object named gone",
                           "error screenshot: expected FILE and optionally the NAME of an object that must show",
                           "error unknown command: fly"}));
}

TEST(RendererChoiceTest, SoftwareOnlyWhereNoGraphicsDeviceExists) {
  struct Case {
    std::vector<std::string> nodes;  // under the devices folder; a trailing / is a folder
    std::string renderer;
  };
  // A dri folder alone, or with only a subfolder in it, is no device; a card or render node inside
  // it is, and so is an nvidia node beside it.
  const std::vector<Case> cases{
      {{}, "software"},
      {{"dri/"}, "software"},
      {{"dri/by-path/"}, "software"},
      {{"null", "fb0"}, "software"},
      {{"dri/card0"}, ""},
      {{"dri/renderD128"}, ""},
      {{"nvidia0"}, ""},
      {{"nvidiactl"}, ""},
  };
  for (const auto& c : cases) {
    testing_support::TempDir dev;
    for (const auto& node : c.nodes) {
      const auto path = dev.path() / node;
      if (node.ends_with('/')) {
        std::filesystem::create_directories(path);
      } else {
        // For dri/card0 this makes the dri folder first, since opening a file does not create its
        // parent.
        std::filesystem::create_directories(path.parent_path());
        // Opening the stream and dropping it at once leaves an empty plain file, so the choice has
        // to work from what the folder lists, not from a working device.
        std::ofstream{path};
      }
    }
    EXPECT_EQ(PreferredRenderer(dev.path()), c.renderer) << ::testing::PrintToString(c.nodes);
  }
  // A devices folder that does not exist must lead to the software renderer too, not to an
  // exception.
  EXPECT_EQ(PreferredRenderer("/no/such/devices"), "software");
}

}  // namespace
