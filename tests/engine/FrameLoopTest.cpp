/*
 * Drives a FrameLoop over a World with made-up times and checks how many steps run, what is left
 * over and who is told about pause, resume and quit. Advance collects real time in a backlog and
 * spends it in fixed steps up to a cap; Step runs one step of a given length and bypasses the
 * backlog. Neither runs anything while the loop is paused or after Quit. The recorders write their
 * notices into one shared journal, so the order between components can be compared as well as the
 * notices themselves.
 */
#include "engine/runtime/FrameLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using engine::FrameLoop;
using engine::FrameLoopOptions;
using engine::GameObject;
using engine::World;
using Journal = std::vector<std::string>;

namespace {

class NoticeRecorder : public engine::Component {
 public:
  NoticeRecorder(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  std::function<void()> onPause;  // runs after the pause notice is noted

 protected:
  void OnApplicationPause(bool paused) override {
    journal_->push_back(tag_ + (paused ? ".pause" : ".resume"));
    // This runs after a resume notice too, so a hook must bear being called again; the one set
    // below only switches off an object that is already off by then.
    if (onPause) onPause();
  }
  void OnApplicationQuit() override { journal_->push_back(tag_ + ".quit"); }

 private:
  // Not owned. It must outlive the component, which may still write to it.
  Journal* journal_;
  std::string tag_;
};

// Runs `frames` display frames of `interval` real seconds each; returns the steps they made.
int Display(FrameLoop& loop, double interval, int frames) {
  int steps = 0;
  for (int i = 0; i < frames; ++i) steps += loop.Advance(interval);
  return steps;
}

}  // namespace

TEST(FrameLoop, OneSecondOfRealTimeIsSixtyStepsWhateverTheDisplayRate) {
  struct Case {
    const char* display;
    double interval;
    int frames;
  };
  // Each case adds up to one second. At 24 Hz a frame is worth 2.5 steps, so the remainder must
  // carry over; at 144 Hz it is worth about 0.42, so many frames run none. The sum of 144 times
  // 1/144 need not be exactly 1.0 in floating point, yet 60 steps are due: the last one must not
  // be lost to rounding. The last case needs 10 steps from each call, so the default cap cannot be
  // lower.
  for (Case c : {Case{"60 Hz", 1.0 / 60, 60}, Case{"144 Hz", 1.0 / 144, 144}, Case{"30 Hz", 1.0 / 30, 30},
                 Case{"24 Hz", 1.0 / 24, 24}, Case{"one call", 1.0 / 6, 6}}) {
    World world;
    FrameLoop loop(world);
    EXPECT_EQ(Display(loop, c.interval, c.frames), 60) << c.display;
    EXPECT_EQ(world.clock().frameCount(), 60) << c.display;
    EXPECT_NEAR(world.clock().unscaledTime(), 1.0, 1e-9) << c.display;
    EXPECT_DOUBLE_EQ(world.clock().unscaledDeltaTime(), 1.0 / 60) << c.display << ": every step is the fixed step";
    EXPECT_LT(loop.backlog(), 1.0 / 60) << c.display;
  }
}

TEST(FrameLoop, AnUnevenDisplayCarriesTheRemainderToTheNextFrame) {
  World world;
  FrameLoop loop(world, FrameLoopOptions{0.1, 10});
  // 0.25 s: two steps now, the 0.05 left over joins the next frame's 0.05 for a third.
  EXPECT_EQ(loop.Advance(0.25), 2);
  EXPECT_NEAR(loop.backlog(), 0.05, 1e-12);
  EXPECT_EQ(loop.Advance(0.05), 1);
  // The third step used up the backlog, so this 0.05 only waits. The two calls below must leave it
  // untouched, as the last check confirms.
  EXPECT_EQ(loop.Advance(0.05), 0);
  EXPECT_EQ(loop.Advance(-3), 0) << "time never runs backwards";
  // NaN fails every ordered comparison, and once added to the backlog it would never leave it.
  EXPECT_EQ(loop.Advance(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_NEAR(loop.backlog(), 0.05, 1e-12);
}

TEST(FrameLoop, AHitchRunsAtMostTheCapAndDropsTheRestOfTheBacklog) {
  for (int cap : {1, 5, 10}) {
    World world;
    FrameLoop loop(world, FrameLoopOptions{1.0 / 60, cap});
    // Three even frames of one step each, so the hitch starts with no backlog worth a step.
    EXPECT_EQ(Display(loop, 1.0 / 60, 3), 3);
    EXPECT_EQ(loop.Advance(2.0), cap) << "a 2 s hitch, cap " << cap;
    // Two seconds are 120 steps of 1/60. With a cap of 5, 5 run and 115 are counted as dropped.
    EXPECT_EQ(loop.droppedSteps(), 120 - cap);
    EXPECT_EQ(loop.backlog(), 0);
    EXPECT_EQ(loop.Advance(1.0 / 60), 1) << "the dropped backlog is not caught up later";
    // Dropped steps never reach the world: with a cap of 5 it has seen 3 + 5 + 1 = 9 frames.
    EXPECT_EQ(world.clock().frameCount(), 3 + cap + 1);
  }
}

TEST(FrameLoop, TheHeadlessFixedStepIsOneStepOfTheGivenLength) {
  World world;
  FrameLoop loop(world);
  EXPECT_TRUE(loop.Step(0.02));
  // Half a second is 30 steps of the default length, but here it is a single frame with a delta of
  // 0.5; neither the default step nor the cap applies.
  EXPECT_TRUE(loop.Step(0.5));
  EXPECT_EQ(world.clock().frameCount(), 2);
  EXPECT_DOUBLE_EQ(world.clock().unscaledDeltaTime(), 0.5);
  EXPECT_DOUBLE_EQ(world.clock().unscaledTime(), 0.52);
  EXPECT_EQ(loop.backlog(), 0) << "fixed steps leave the real-time backlog alone";
  for (double bad : {0.0, -0.02, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(loop.Step(bad)) << bad;
  EXPECT_EQ(world.clock().frameCount(), 2) << "a step that is no length of time is refused";
}

// One script of loop calls, each with the notices it must deliver and the steps it must run.
// The components were created in the order second, first, hidden, off, late; "hidden" sits on an
// inactive object, "off" is disabled, "late" is switched off by "first" during a pause notice.
TEST(FrameLoop, PauseResumeAndQuitReachEnabledActiveComponentsInCreationOrder) {
  Journal j;  // outlives the world, whose teardown still runs
  World world;
  GameObject* firstRoot = world.CreateObject("firstRoot");
  GameObject* secondRoot = world.CreateObject("secondRoot");
  // Added to the root that was created later. Component order and object order thus differ, and
  // the expected notices can only match if the former decides.
  secondRoot->AddComponent<NoticeRecorder>(&j, "second");
  auto* first = firstRoot->AddComponent<NoticeRecorder>(&j, "first");
  world.CreateObject("hiddenObject", firstRoot, false)->AddComponent<NoticeRecorder>(&j, "hidden");
  firstRoot->AddComponent<NoticeRecorder>(&j, "off")->SetEnabled(false);
  GameObject* lateObject = world.CreateObject("lateObject", secondRoot);
  lateObject->AddComponent<NoticeRecorder>(&j, "late");
  FrameLoop loop(world);

  struct Row {
    const char* call;
    std::function<void()> act;
    Journal notices;
    int steps;  // frames the world ran during the call
  };
  // The rows run in order on one loop, and each starts from the state the previous one left. The
  // paused second, for instance, must not be saved up: after the resume, a frame of 1/60 has to
  // make exactly one step.
  std::vector<Row> rows = {
      {"pause", [&] { loop.Pause(true); }, {"second.pause", "first.pause", "late.pause"}, 0},
      {"pause again", [&] { loop.Pause(true); }, {}, 0},
      {"display while paused", [&] { loop.Advance(1.0); }, {}, 0},
      {"fixed step while paused", [&] { EXPECT_FALSE(loop.Step(0.02)); }, {}, 0},
      {"resume", [&] { loop.Pause(false); }, {"second.resume", "first.resume", "late.resume"}, 0},
      {"display after resume", [&] { loop.Advance(1.0 / 60); }, {}, 1},
      {"pause that switches late off", [&] {
         // "first" gets its notice before "late", so "late" is already inactive when its turn
         // comes. It must be skipped, which means that the active state is looked at during
         // delivery and not just before it.
         first->onPause = [&] { lateObject->SetActive(false); };
         loop.Pause(true);
       }, {"second.pause", "first.pause"}, 0},
      {"resume with late off", [&] { loop.Pause(false); }, {"second.resume", "first.resume"}, 0},
      {"quit", [&] {
         // Without this, the pause notice that Quit sends first would switch "late" off again, and
         // both late.pause and late.quit would be missing.
         first->onPause = nullptr;
         lateObject->SetActive(true);
         loop.Quit();
       }, {"second.pause", "first.pause", "late.pause", "second.quit", "first.quit", "late.quit"}, 0},
      {"quit again", [&] { loop.Quit(); }, {}, 0},
      {"resume after quit", [&] { loop.Pause(false); }, {}, 0},
      {"steps after quit", [&] {
         EXPECT_FALSE(loop.Step(0.02));
         EXPECT_EQ(loop.Advance(1.0), 0);
       }, {}, 0},
  };
  for (Row& row : rows) {
    // Emptied for each row, so a row sees just the notices of its own call.
    j.clear();
    // Steps are counted on the world's clock, so a row also catches frames that the call did not
    // report.
    auto framesBefore = world.clock().frameCount();
    row.act();
    EXPECT_EQ(j, row.notices) << row.call;
    EXPECT_EQ(world.clock().frameCount() - framesBefore, row.steps) << row.call;
  }
  EXPECT_TRUE(loop.quitting());
}
