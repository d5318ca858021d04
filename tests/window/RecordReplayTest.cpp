// A window session recorded with --record is a driver script: `tobin headless --script FILE`
// replays it to the same channel trace. A scripted window plays exactly as the driver does.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <fstream>
#include <sstream>

#include "app/HeadlessDriver.h"
#include "engine/render/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/UIManager.h"
#include "window/SessionFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// A file that cannot be opened gives an empty string and no error here, so a missing recording
// shows up as failed searches in the tests that read it.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Adds to the session fixture what a recording test needs: a headless run of a script, and buttons
// placed at known points of the phone.
struct RecordReplayTest : testing_support::SessionFixture {
  // Runs the script through the headless driver on a fresh folder; the channel lines in the trace's form.
  std::vector<json> Replay(const std::string& script, std::vector<json>* all = nullptr) {
    app::DriverOptions o;
    // The replay gets a folder beneath the test's own temporary one. Progress or preferences saved
    // by the window session would otherwise change what the same script does.
    o.dataDir = dir.path() / "replay";
    o.assetsDir = testing_support::kBuiltAssets;
    o.script = "recording";
    std::istringstream in(script);
    std::ostringstream output, errors;
    // The driver must return 0 even for a script with bad commands. Those come out as error lines
    // in the output, which a caller sees through `all`.
    EXPECT_EQ(app::RunHeadless(o, in, output, errors), 0) << errors.str();
    std::vector<json> channels;
    std::istringstream lines(output.str());
    for (std::string line; std::getline(lines, line);) {
      json j = json::parse(line);
      // Every output line is kept here before the filter below, so a caller can look for error
      // lines that the returned list leaves out.
      if (all) all->push_back(j);
      // The line is rebuilt from these four keys because the result is compared whole with the
      // window's trace, and an extra key would make equal events differ.
      if (j["k"] == "channel") channels.push_back({{"f", j["f"]}, {"t", j["t"]}, {"n", j["n"]}, {"a", j["a"]}});
    }
    return channels;
  }
  GameObject* AddButton(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    World& w = session->app().world();
    if (!parent) parent = w.CreateUIObject("testCanvas" + name, nullptr, RectTransform::Fill());
    RectTransform r;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    GameObject* button = w.CreateUIObject(name, parent, r);
    // The picture gives the button an area that is drawn and takes taps. The cover in the second
    // test takes taps with a picture alone.
    button->AddComponent<Image>();
    button->AddComponent<Button>()->AddListener([] { UIManager::OnTapToStartButtonPressed.Raise(); });
    return button;
  }
  // The offset is in phone units with y upwards, so {0, -600} is a point below the middle of the
  // screen.
  Vec2 Centre(Vec2 offset) const {
    const Rect s = session->app().world().screen();
    return {s.width / 2 + offset.x, s.height / 2 + offset.y};
  }
};

TEST_F(RecordReplayTest, ARecordedSessionReplaysHeadlessToTheSameChannelTrace) {
  const auto file = dir.path() / "session.txt";
  options.record = file;
  Start();
  // Level 1 started and its first question answered by clicks, in real time as the window paces
  // it, with the tester's clock key and advert key on the way and a click that clicks nothing.
  auto tappable = [&](const std::string& name) {
    // Asks the engine's own list of tappable objects, so the wait ends when a tap could reach the
    // button and not merely when the button exists.
    for (GameObject* o : engine::Input::Tappable(session->app().world()))
      if (o->name() == name) return true;
    return false;
  };
  ASSERT_TRUE(session->Frame());
  ASSERT_TRUE(FramesUntil([&] { return tappable("btnTapToStart"); }));
  ClickPhone(Centre({0, 0}));  // the stage: nothing to click
  ClickLeftEndOf("btnTapToStart");
  ASSERT_TRUE(FramesUntil([&] { return Raised("StageManager.OnLevelStart"); }));
  Key(SDLK_t);
  Key(SDLK_2);
  ASSERT_TRUE(FramesUntil([&] { return tappable("btnAnswer1"); }));
  ASSERT_TRUE(session->Frame());  // drawn where it is tappable
  ClickLeftEndOf("btnAnswer1");
  ASSERT_TRUE(FramesUntil([&] { return Raised("UIManager.OnAnswer1ButtonPressed"); }));
  ASSERT_TRUE(FramesUntil([&] { return session->app().world().clock().unscaledTime() > 7; }));
  session->End();
  const std::vector<json> window = trace;
  // The frame count is read while the session still owns its world, since the reset below destroys
  // both. The recording's last line must name this same number.
  const long frames = session->app().world().clock().frameCount();
  session.reset();

  const std::string script = Read(file);
  EXPECT_NE(script.find("# recorded on a fresh data folder"), std::string::npos) << script;
  // The line breaks on both sides make this a match of a whole line, so a line such as clock 10
  // would not pass for clock 1.
  EXPECT_NE(script.find("\nclock 1\n"), std::string::npos) << "real time reaches the real clock in whole seconds\n" << script;
  EXPECT_NE(script.find("\nclock 300\n"), std::string::npos) << "the tester's clock key\n" << script;
  EXPECT_NE(script.find("\nad close-early\n"), std::string::npos) << "the tester's advert key\n" << script;
  EXPECT_NE(script.find("\ntap btnTapToStart\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\ntap btnAnswer1\n"), std::string::npos) << script;
  long taps = 0;
  std::istringstream lines(script);
  // The comparison adds one for a line that is a tap command. Comment lines begin with # and are
  // not counted.
  for (std::string line; std::getline(lines, line);) taps += line.starts_with("tap ");
  EXPECT_EQ(taps, 2) << "a click that clicked nothing is no tap\n" << script;
  EXPECT_NE(script.find("# end of the session (frame " + std::to_string(frames) + ")"), std::string::npos) << script;

  // Two empty traces would compare equal, so the session must first be shown to have produced
  // events.
  ASSERT_GT(window.size(), 10u);
  std::vector<json> replayed;
  EXPECT_EQ(Replay(script, &replayed), window);
  for (const json& line : replayed) EXPECT_NE(line["k"], "error") << line;
}

TEST_F(RecordReplayTest, EachClickedButtonIsRecordedByTheHandleATapByNameReachesItWith) {
  const auto file = dir.path() / "session.txt";
  options.record = file;
  Start();
  ASSERT_TRUE(session->Frame());
  World& w = session->app().world();
  GameObject* canvas = w.CreateUIObject("testCanvas", nullptr, RectTransform::Fill());
  // The left and right parents both fill the screen. They do not shift the buttons and differ only
  // in the path they give them.
  AddButton("btnShared", {-300, 0}, {200, 200}, w.CreateUIObject("left", canvas, RectTransform::Fill()));
  AddButton("btnShared", {300, 0}, {200, 200}, w.CreateUIObject("right", canvas, RectTransform::Fill()));
  AddButton("btnCovered", {0, -600}, {400, 200}, canvas);
  // A picture drawn over the covered button's middle takes taps there, so a tap by name cannot reach it.
  RectTransform middle;
  // The button spans x from -200 to 200 and its cover only -50 to 50, both centred at y -600. The
  // click at -180 therefore lands on the button and the click at 0 on the cover.
  middle.anchoredPosition = {0, -600};
  middle.sizeDelta = {100, 100};
  w.CreateUIObject("cover", canvas, middle)->AddComponent<Image>();
  ClickPhone(Centre({300, 0}));  // two objects bear the name: the path tells them apart
  ASSERT_TRUE(session->Frame());
  ClickPhone(Centre({-180, -600}));  // the covered button's edge
  ASSERT_TRUE(session->Frame());
  ClickPhone(Centre({0, -600}));  // its cover: no button, nothing recorded
  ASSERT_TRUE(session->Frame());
  session->End();
  const std::string script = Read(file);
  EXPECT_NE(script.find("\ntap testCanvas/right/btnShared\n"), std::string::npos) << script;
  EXPECT_NE(script.find("# a tap clicked testCanvas/btnCovered at a point no tap by name reaches"), std::string::npos) << script;
  long taps = 0;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) taps += line.starts_with("tap ");
  // Three clicks leave one tap command: the covered button's click is written as a comment and the
  // click on the cover is not written at all.
  EXPECT_EQ(taps, 1) << script;
  EXPECT_NE(err.str().find("1 tap(s) of the recording cannot be replayed by name"), std::string::npos) << err.str();
}

TEST_F(RecordReplayTest, AScriptedWindowPlaysAsTheDriverAndSavesScreenshots) {
  const auto shot = dir.path() / "menu.png";
  // The script mixes working commands with ones that must fail. Each failure has to give an error
  // line and let the next command run, or the later lines would be missing.
  const std::string script = "wait 0.5\nscreenshot " + shot.string() + " stageHolder\nscreenshot " + (dir.path() / "x.png").string() +
                             " panelNotThere\nclock 400\nframes 20\ntap nothing\necho hi\nbogus 1\n";
  std::ofstream(dir.path() / "script.txt") << script;
  options.script = dir.path() / "script.txt";
  Start();
  EXPECT_EQ(session->Run(), 0);
  std::vector<json> lines;
  std::istringstream output(out.str());
  for (std::string line; std::getline(output, line);) lines.push_back(json::parse(line));
  // The five lines come from the two screenshots, the tap, the echo and the unknown command. The
  // wait, clock and frames commands print nothing when they succeed.
  ASSERT_EQ(lines.size(), 5u) << out.str();
  EXPECT_EQ(lines[0], (json{{"k", "screenshot"}, {"file", shot.string()}, {"f", 15}})) << "wait 0.5 at 1/30 s a frame: 15 frames, as headless";
  EXPECT_EQ(lines[1]["k"], "error");
  EXPECT_NE(lines[1]["s"].get<std::string>().find("panelNotThere is not on screen"), std::string::npos);
  EXPECT_EQ(lines[2]["k"], "error");
  EXPECT_NE(lines[2]["s"].get<std::string>().find("no active object named nothing"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], (json{{"k", "echo"}, {"s", "hi"}}));
  EXPECT_EQ(lines[4], (json{{"k", "error"}, {"s", "unknown command: bogus"}}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
  app::window::SurfaceHandle png(IMG_Load(shot.c_str()));
  ASSERT_TRUE(png) << IMG_GetError();
  // The picture has the window's size, a phone of 1080 × 2340 at a scale of 0.2.
  EXPECT_EQ(png->w, 216);
  EXPECT_EQ(png->h, 468);
  // The trace is copied before the session goes, then compared with a headless run of the same
  // script text, failing commands included.
  const std::vector<json> window = trace;
  session.reset();
  EXPECT_EQ(Replay(script), window) << "the same frames and clock as the driver";
}

}  // namespace
