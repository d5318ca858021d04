/*
 * Checks how coroutine routines of a component run on the world's clock: when waits end, and what
 * stops a routine. Host writes the steps of its routines to a log with frame numbers, and the
 * tests step the world by hand and compare that log. A count of live frames shows whether stopped
 * routines are also freed.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace engine;

namespace {

// Counts the frames of the routine that are still alive, to show a stopped routine's frame is freed.
struct FrameGuard {
  int* alive;
  explicit FrameGuard(int* a) : alive(a) { ++*alive; }
  ~FrameGuard() { --*alive; }
};

class Host : public Component {
 public:
  std::vector<std::string> log;
  int alive = 0;

  // The tag is taken by value so that the coroutine's frame owns a copy; a reference to the
  // caller's temporary would dangle after the first wait.
  Co CoWait(double seconds, std::string tag) {
    // Lives in the frame, so the count drops when the body ends and also when the frame is
    // destroyed at a wait.
    FrameGuard guard(&alive);
    log.push_back(tag + ":begin");
    co_await WaitForSeconds{seconds};
    log.push_back(tag + ":end@" + std::to_string(world().clock().frameCount()));
  }
  Co CoRealtime(double seconds) {
    co_await WaitForSecondsRealtime{seconds};
    log.push_back("real@" + std::to_string(world().clock().frameCount()));
  }
  Co CoFrames() {
    for (int i = 0; i < 3; ++i) {
      log.push_back("frame" + std::to_string(world().clock().frameCount()));
      co_await NextFrame{};
    }
  }
  Co CoUntil(bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
    log.push_back("until@" + std::to_string(world().clock().frameCount()));
  }
  Co CoDeactivateSelf() {
    FrameGuard guard(&alive);
    co_await NextFrame{};
    gameObject().SetActive(false);
    log.push_back("after-deactivate");  // still runs: the routine stops at its next wait
    co_await NextFrame{};
    log.push_back("never");
  }
};

struct RoutineTest : ::testing::Test {
  World world;
  // Declared after world, which it needs for its initialization. The world owns the object, so
  // this pointer is not deleted here.
  Host* host = world.CreateObject("host")->AddComponent<Host>();
  void Run(int frames, double step = 0.1) {
    for (int i = 0; i < frames; ++i) world.Step(step);
  }
};

}  // namespace

TEST_F(RoutineTest, WaitForSecondsRunsToFirstWaitAtOnceThenEndsOnTheGameClock) {
  host->StartRoutine(host->CoWait(0.5, "a"));
  EXPECT_EQ(host->log, (std::vector<std::string>{"a:begin"}));
  Run(4);
  EXPECT_EQ(host->log.size(), 1u);
  Run(1);
  EXPECT_EQ(host->log.back(), "a:end@5") << "0.5 s at 0.1 s steps ends on frame 5 despite rounding";
  EXPECT_EQ(host->alive, 0);
}

TEST_F(RoutineTest, TimeScaleStretchesGameWaitsButNotRealtimeWaits) {
  world.clock().SetTimeScale(0.5f);
  host->StartRoutine(host->CoWait(0.5, "g"));
  host->StartRoutine(host->CoRealtime(0.5));
  Run(10);
  // At half speed a 0.1 s step adds 0.05 s of game time, so 0.5 s takes ten frames; the realtime
  // wait ends after five.
  EXPECT_EQ(host->log, (std::vector<std::string>{"g:begin", "real@5", "g:end@10"}));
  world.clock().SetTimeScale(0);
  host->StartRoutine(host->CoWait(0.1, "paused"));
  Run(20);
  EXPECT_EQ(host->log.back(), "paused:begin") << "a paused game clock never ends a game-time wait";
}

TEST_F(RoutineTest, NextFrameAndWaitUntil) {
  bool flag = false;
  host->StartRoutine(host->CoFrames());
  host->StartRoutine(host->CoUntil(&flag));
  Run(3);
  flag = true;
  Run(1);
  // CoFrames logs frame0 at its start, before any step. The flag is set after three steps, so the
  // fourth is the first that can see it.
  EXPECT_EQ(host->log, (std::vector<std::string>{"frame0", "frame1", "frame2", "until@4"}));
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutinesAndFreeTheirFrames) {
  host->StartRoutine(host->CoWait(1, "x"));
  EXPECT_EQ(host->alive, 1);
  host->gameObject().SetActive(false);
  EXPECT_EQ(host->alive, 0);
  host->gameObject().SetActive(true);
  // Two seconds pass, enough for the one-second wait, but activating the object again does not
  // bring its routine back.
  Run(20);
  EXPECT_EQ(host->log, (std::vector<std::string>{"x:begin"}));

  Routine r = host->StartRoutine(host->CoWait(1, "y"));
  EXPECT_TRUE(r.IsRunning());
  world.Destroy(&host->gameObject());
  // The handle is checked after a step, which lets the destruction take effect.
  world.Step(0.1);
  EXPECT_FALSE(r.IsRunning());
  EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectStopsCleanly) {
  Routine r = host->StartRoutine(host->CoDeactivateSelf());
  Run(3);
  EXPECT_EQ(host->log, (std::vector<std::string>{"after-deactivate"}));
  EXPECT_FALSE(r.IsRunning());
  EXPECT_EQ(host->alive, 0);
}

TEST_F(RoutineTest, StopByHandleAndInactiveObjectsStartNothing) {
  Routine r = host->StartRoutine(host->CoWait(0.2, "s"));
  // The routine already ran to its first wait, so "s:begin" is logged and stopping prevents the
  // rest.
  r.Stop();
  Run(5);
  EXPECT_EQ(host->log, (std::vector<std::string>{"s:begin"}));
  host->gameObject().SetActive(false);
  // The call on an inactive object still returns a handle, one that is not running.
  Routine none = host->StartRoutine(host->CoWait(0.1, "t"));
  EXPECT_FALSE(none.IsRunning());
  EXPECT_EQ(host->alive, 0);
}
