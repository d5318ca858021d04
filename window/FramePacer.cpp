/*
 * Real time is gathered in two separate backlogs, one paid out in game steps and one in whole
 * seconds, while a running deadline sets how long each frame sleeps.
 */
#include "window/FramePacer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace app::window {

double FramePacer::Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count(); }

std::optional<double> FramePacer::BeginFrame() {
  const double now = Now();
  std::optional<double> elapsed;
  if (lastFrameAt_ >= 0) elapsed = now - lastFrameAt_;
  lastFrameAt_ = now;
  return elapsed;
}

int FramePacer::StepsDue(double realSeconds) {
  if (realSeconds > 0 && std::isfinite(realSeconds)) backlog_ += realSeconds;
  // The 1e-9 lets a backlog a rounding error short of a step, say 2.9999999999 steps, count as 3;
  // the max below then clears the tiny negative remainder.
  const double due = std::floor(backlog_ / step_ + 1e-9);
  if (due > kMaxCatchUpSteps) {
    backlog_ = 0;
    return kMaxCatchUpSteps;
  }
  backlog_ = std::max(0.0, backlog_ - due * step_);
  return static_cast<int>(due);
}

double FramePacer::ClockSecondsDue(double realSeconds) {
  if (!(realSeconds > 0)) return 0;
  clockBacklog_ += realSeconds;
  if (clockBacklog_ < 1) return 0;
  const double whole = std::floor(clockBacklog_);
  clockBacklog_ -= whole;
  return whole;
}

void FramePacer::WaitForNextFrame() {
  deadline_ += kFramePeriod;
  const double now = Now();
  if (deadline_ > now) SDL_Delay(static_cast<Uint32>((deadline_ - now) * 1000));
  else deadline_ = now;
}

}  // namespace app::window
