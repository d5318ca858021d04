// The window's time as data: real seconds in, steps and whole clock seconds out.
#include "window/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using app::window::FramePacer;

TEST(FramePacerTest, RealTimeBecomesWholeStepsAndAHitchIsDroppedAfterTheCatchUpBound) {
  struct Frame {
    double real;  // seconds since the previous frame
    int steps;    // due at a step of 0.1 s
  };
  const Frame frames[] = {
      {0.05, 0}, {0.05, 1},          // half a step twice: one step
      {0.25, 2}, {0.05, 1},          // the 0.05 left over joins the next frame's
      {0, 0},    {-1, 0},            // no time, or time running back: nothing, nothing owed
      {5.0, FramePacer::kMaxCatchUpSteps},  // a hitch of 50 steps runs the bound, the rest is dropped
      {0.05, 0}, {0.05, 1},
  };
  FramePacer pacer(0.1);
  for (const Frame& f : frames) EXPECT_EQ(pacer.StepsDue(f.real), f.steps) << f.real;
}

TEST(FramePacerTest, TheRealClockMovesInWholeSecondsAndKeepsTheRest) {
  FramePacer pacer(1.0 / 30);
  EXPECT_EQ(pacer.ClockSecondsDue(0.6), 0);
  EXPECT_EQ(pacer.ClockSecondsDue(0.6), 1) << "1.2 s gathered: one second, 0.2 kept";
  EXPECT_EQ(pacer.ClockSecondsDue(2.9), 3) << "0.2 + 2.9";
  EXPECT_EQ(pacer.ClockSecondsDue(-5), 0);
  EXPECT_EQ(pacer.ClockSecondsDue(0.95), 1) << "the 0.1 kept and 0.95";
}

TEST(FramePacerTest, TheFirstFrameHasNoElapsedTimeAndLaterOnesDo) {
  FramePacer pacer(1.0 / 30);
  EXPECT_FALSE(pacer.BeginFrame().has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::optional<double> second = pacer.BeginFrame();
  ASSERT_TRUE(second.has_value());
  EXPECT_GE(*second, 0.019);
  EXPECT_LT(*second, 5) << "the time since the frame before, not since the session began";
}

}  // namespace
