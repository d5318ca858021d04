/*
 * Builds scene templates around a JSON timeline, instantiates them into a World and steps it in
 * 0.1 s frames to check what TimelinePlayer does. Signals and components are found by name, so the
 * suite registers Bell and Wrecker once and the templates refer to them by string. Playback tests
 * call Play first and then Run, while the others check just validation errors or the instantiated
 * object tree.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/timeline/SignalRegistry.h"
#include "engine/assets/Template.h"
#include "engine/timeline/TimelineJson.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/scene/World.h"

using namespace engine;
using nlohmann::json;

namespace {

// Records the frame number of each call, so a test can check both how often and in which frame a
// signal fired.
class Bell : public Component {
 public:
  std::vector<std::int64_t> rings;
  void Ring() { rings.push_back(world().clock().frameCount()); }
};

// Receivers that do drastic things from inside playback.
class Wrecker : public Component {
 public:
  // Frees the object that holds this Wrecker and its sibling TimelinePlayer while that player is
  // still firing the signal.
  void DestroyScene() { world().DestroyImmediate(&gameObject()); }
  void Replay() {
    ++replays;
    GetComponent<TimelinePlayer>()->Play();
  }
  int replays = 0;
};

struct TimelineTest : ::testing::Test {
  World world;
  static void SetUpTestSuite() {
    // Runs once for the suite. Wrecker enters the component registry before
    // RegisterEngineComponents and Bell after it, and tests instantiate both, so registering the
    // engine's own types must leave earlier entries in place.
    SignalRegistry::Register<Bell>("Bell.Ring", &Bell::Ring);
    SignalRegistry::Register<Wrecker>("Wrecker.DestroyScene", &Wrecker::DestroyScene);
    SignalRegistry::Register<Wrecker>("Wrecker.Replay", &Wrecker::Replay);
    ComponentRegistry::Register("Wrecker", [](GameObject& o, const json&, const InstanceContext&) { o.AddComponent<Wrecker>(); });
    RegisterEngineComponents();
    ComponentRegistry::Register("Bell", [](GameObject& o, const json&, const InstanceContext&) { o.AddComponent<Bell>(); });
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(0.1);
  }
  ObjectTemplate Template(const json& timeline) {
    ObjectTemplate t;
    t.name = "Scene";
    // TimelinePlayer must stay first, because the refusal test expects error paths that begin with
    // components[0]. Bell sits on the same root object, where signals without a target find it.
    t.components = {{"TimelinePlayer", {{"timeline", timeline}}}, {"Bell", json::object()}};
    ObjectTemplate hero;
    hero.name = "Hero";
    hero.components = {{"CanvasGroup", json::object()}};
    t.children.push_back(hero);
    return t;
  }
};

// Both curves are straight lines, so at time t x is 10t and alpha is 1 - t. The second signal lies
// exactly on the duration, so the end point itself must be evaluated.
const json kTimeline = json::parse(R"({
  "duration": 1.0,
  "activations": [{"target": "Hero", "clips": [[0.2, 0.5]]}],
  "curves": [{"target": "Hero", "property": "localPosition.x", "keys": [[0, 0], [1, 10]]},
             {"target": "Hero", "property": "alpha", "keys": [[0, 1], [1, 0]]}],
  "signals": [{"time": 0.3, "target": "", "receiver": "Bell.Ring"},
              {"time": 1.0, "target": "", "receiver": "Bell.Ring"}]
})");

}  // namespace

TEST_F(TimelineTest, PlaysTracksFiresSignalsOnceAndHoldsTheLastFrame) {
  ObjectTemplate t = Template(kTimeline);
  ComponentRegistry::ValidateTemplate(t);
  GameObject* root = ComponentRegistry::Instantiate(world, t, nullptr);
  auto* player = root->GetComponent<TimelinePlayer>();
  auto* bell = root->GetComponent<Bell>();
  GameObject* hero = root->Find("Hero");
  player->Play();
  // Frame 1 evaluates time 0; frame k evaluates (k-1)/10.
  struct Row {
    // Frames count from Play and must rise from row to row, as the loop runs only the difference.
    // Frame 4 evaluates 0.3, inside the clip from 0.2 to 0.5, so Hero is active and x is 3; frame
    // 7 evaluates 0.6, past the clip.
    int frame;
    bool heroActive;
    float x;
    size_t rings;
  } rows[] = {{1, false, 0, 0}, {3, true, 2, 0}, {4, true, 3, 1}, {7, false, 6, 1}, {10, false, 9, 1}, {11, false, 10, 2}};
  int at = 0;
  for (auto& row : rows) {
    Run(row.frame - at);
    at = row.frame;
    EXPECT_EQ(hero->activeSelf(), row.heroActive) << "frame " << row.frame;
    EXPECT_NEAR(hero->transform.localPosition.x, row.x, 1e-3) << "frame " << row.frame;
    EXPECT_EQ(bell->rings.size(), row.rings) << "frame " << row.frame;
  }
  EXPECT_FALSE(player->isPlaying());
  Run(10);
  EXPECT_EQ(bell->rings.size(), 2u) << "the end signal fires once";
  EXPECT_NEAR(hero->transform.localPosition.x, 10, 1e-3) << "holds the last frame";
  EXPECT_NEAR(hero->GetComponent<CanvasGroup>()->alpha, 0, 1e-3);

  player->Play();  // restarts from the start
  Run(1);
  EXPECT_NEAR(hero->transform.localPosition.x, 0, 1e-3);
  // Time 1.0 falls on the eleventh frame after Play, so these twelve frames in all complete a
  // second pass and add two rings.
  Run(11);
  EXPECT_EQ(bell->rings.size(), 4u);
}

TEST_F(TimelineTest, SignalAtTheVeryStartAndZeroLengthTimelinesFire) {
  json tl = {{"duration", 0}, {"signals", {{{"time", 0}, {"receiver", "Bell.Ring"}}}}};
  GameObject* root = ComponentRegistry::Instantiate(world, Template(tl), nullptr);
  root->GetComponent<TimelinePlayer>()->Play();
  Run(3);
  // The first step is frame 1, so this one entry means the signal fired there and stayed silent in
  // the next two.
  EXPECT_EQ(root->GetComponent<Bell>()->rings, (std::vector<std::int64_t>{1}));
}

TEST_F(TimelineTest, ContentFaultsAreRefusedWithWhatAndWhere) {
  struct Case {
    json timeline;
    // The text starts inside the quoted field path, so its closing quote pins where the path ends.
    // For the unknown field 'loop' that is the timeline itself.
    std::string expected;  // the field below the timeline, and the fault
  } cases[] = {
      {{{"signals", json::array()}}, "duration': is missing"},
      {{{"duration", "long"}}, "duration': must be a number from 0 to"},
      {{{"duration", 1}, {"signals", {{{"time", 0.5}, {"receiver", "System.Exec"}}}}},
       "signals[0].receiver': 'System.Exec' is not a receiver the game registered"},
      {{{"duration", 1}, {"signals", {{{"time", 2}, {"receiver", "Bell.Ring"}}}}}, "signals[0].time': lies outside the timeline"},
      {{{"duration", 1}, {"curves", {{{"target", "Nobody"}, {"property", "alpha"}, {"keys", json::array()}}}}},
       "curves[0].target': 'Nobody' is not an object path of the template"},
      {{{"duration", 1}, {"curves", {{{"target", "Hero"}, {"property", "secret"}, {"keys", json::array()}}}}},
       "curves[0].property': unknown property 'secret'"},
      {{{"duration", 1}, {"curves", {{{"target", "Hero"}, {"property", "alpha"}, {"keys", {{0.5, 1}, {0.2, 0}}}}}}},
       "curves[0].keys[1]': is out of time order (at 0.2 s, after a key at 0.5 s)"},
      {{{"duration", 1}, {"curves", {{{"target", "Hero"}, {"property", "alpha"}, {"keys", {{0.5, 1e39}}}}}}},
       "curves[0].keys[0][1]': must be a number from -3.40282e+38 to 3.40282e+38; 1e+39 is out of range"},
      {{{"duration", 1}, {"activations", {{{"target", "Hero"}, {"clips", {{0.5, 0.1}}}}}}}, "activations[0].clips[0]': ends before it starts"},
      {{{"duration", 1}, {"activations", {{{"target", "Hero"}, {"clips", {{0.5}}}}}}}, "activations[0].clips[0]': must be [start, end]"},
      {{{"duration", 1}, {"loop", true}}, "': unknown field 'loop'"},
      {{{"duration", 1}, {"signals", {{{"time", 0.5}, {"receiver", "Bell.Ring"}, {"args", json::array()}}}}},
       "signals[0]': unknown field 'args'"},
  };
  for (auto& c : cases) {
    try {
      ComponentRegistry::ValidateTemplate(Template(c.timeline));
      ADD_FAILURE() << "accepted: " << c.timeline.dump();
    } catch (const FieldError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind("template 'Scene': field 'components[0].fields.timeline", 0), 0u) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
  ObjectTemplate unknown;
  unknown.name = "X";
  unknown.components = {{"Shell", json::object()}};
  EXPECT_THROW(ComponentRegistry::ValidateTemplate(unknown), FieldError);
}

TEST_F(TimelineTest, InstanceKeepsTemplatePlacementUnderItsParent) {
  GameObject* holder = world.CreateObject("holder");
  holder->transform.localPosition = {100, 0, 0};
  ObjectTemplate t = Template(kTimeline);
  t.transform.localPosition = {1, 2, 3};
  // Hero starts inactive and holds the template's sole CanvasGroup, so the component lookup below
  // must also reach inactive children.
  t.children[0].active = false;
  GameObject* root = ComponentRegistry::Instantiate(world, t, holder);
  EXPECT_EQ(root->parent(), holder);
  // The parent stands at x 100, yet the local position stays 1, 2, 3: template placement is
  // relative to the parent.
  EXPECT_EQ(root->transform.localPosition, (Vec3{1, 2, 3}));
  EXPECT_FALSE(root->Find("Hero")->activeSelf());
  EXPECT_NE(root->GetComponentInChildren<CanvasGroup>(true), nullptr);
}

TEST_F(TimelineTest, SignalsMayDestroyOrRestartTheirOwnTimeline) {
  // The scene goes in frame 2, with the signal at 0.2 still to come, so a player that carried on
  // through its signals would touch freed memory.
  json destroy = {{"duration", 0.2}, {"signals", {{{"time", 0.1}, {"receiver", "Wrecker.DestroyScene"}},
                                                  {{"time", 0.2}, {"receiver", "Bell.Ring"}}}}};
  ObjectTemplate t = Template(destroy);
  t.components.push_back({"Wrecker", json::object()});
  ComponentRegistry::Instantiate(world, t, nullptr)->GetComponent<TimelinePlayer>()->Play();
  Run(5);  // ASan would catch a read of the freed player
  EXPECT_TRUE(world.roots().empty());

  json loop = {{"duration", 0.3}, {"signals", {{{"time", 0.3}, {"receiver", "Wrecker.Replay"}}}}};
  ObjectTemplate l = Template(loop);
  l.components.push_back({"Wrecker", json::object()});
  GameObject* root = ComponentRegistry::Instantiate(world, l, nullptr);
  root->GetComponent<TimelinePlayer>()->Play();
  // One pass takes four frames, for times 0 to 0.3, so the end signal fires in frames 4 and 8 and
  // frame 9 is in the third pass. Marking the player stopped after that signal would undo the
  // Replay.
  Run(9);
  EXPECT_TRUE(root->GetComponent<TimelinePlayer>()->isPlaying()) << "a replay from the end signal keeps playing";
  EXPECT_EQ(root->GetComponent<Wrecker>()->replays, 2);
}
