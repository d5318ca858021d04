#include "engine/runtime/FrameLoop.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Sums of display intervals land a hair below a whole step (sixty additions of 1/60 give
// 0.99999...): such a backlog still counts as that many steps.
constexpr double kStepTolerance = 1e-6;

FrameLoopOptions Checked(FrameLoopOptions o) {
  assert(o.stepSeconds > 0 && std::isfinite(o.stepSeconds) && o.maxCatchUpSteps >= 1);
  FrameLoopOptions defaults;
  if (!(o.stepSeconds > 0 && std::isfinite(o.stepSeconds))) o.stepSeconds = defaults.stepSeconds;
  if (o.maxCatchUpSteps < 1) o.maxCatchUpSteps = 1;
  return o;
}

}  // namespace

FrameLoop::FrameLoop(World& world, FrameLoopOptions options) : world_(world), options_(Checked(options)) {}

int FrameLoop::Advance(double realSeconds) {
  if (!Running()) return 0;
  if (realSeconds > 0 && std::isfinite(realSeconds)) backlog_ += realSeconds;
  const double step = options_.stepSeconds;
  const double due = std::floor(backlog_ / step + kStepTolerance);
  int run = options_.maxCatchUpSteps;
  if (due > run) {
    dropped_ += static_cast<std::int64_t>(std::min(due - run, 1e15));
    backlog_ = 0;
  } else {
    run = static_cast<int>(due);
    backlog_ = std::max(0.0, backlog_ - due * step);
  }
  int ran = 0;
  while (ran < run && Running()) {  // a step may quit the app
    world_.Step(step);
    ++ran;
  }
  return ran;
}

bool FrameLoop::Step(double dt) {
  if (!Running() || !(dt > 0 && std::isfinite(dt))) return false;
  world_.Step(dt);
  return true;
}

void FrameLoop::Pause(bool paused) {
  if (quit_ || paused == paused_) return;
  paused_ = paused;
  backlog_ = 0;  // time spent in the background is not played back
  world_.SendApplicationPause(paused);
}

void FrameLoop::Quit() {
  if (quit_) return;
  Pause(true);
  quit_ = true;
  world_.SendApplicationQuit();
}

}  // namespace engine
