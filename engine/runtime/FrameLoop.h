#pragma once
// FrameLoop: the one path by which a front end moves a world forward, and the sender of the
// application notices.
//
// Advance(realSeconds) is the window's form: real time is added to a backlog and one World::Step of
// the fixed step runs for each whole step in it, so game time does not depend on the display's
// rate. A long hitch (a stall, a debugger, a slow load) runs at most `maxCatchUpSteps` steps and
// drops the rest of the backlog: the game slows down for a moment instead of spiralling into ever
// longer catch-ups. Step(dt) is the headless form: exactly one step of dt, no backlog. Either way
// every step is a positive, finite length: World::Step, the primitive below, takes whatever it gets.
//
// Pause(true/false) sends OnApplicationPause to the components when the state changes; a paused
// loop runs no steps, and the time spent paused is never caught up. Quit() sends the pause notice
// (when not paused yet) and then OnApplicationQuit, once; afterwards the loop runs no more steps.
// Notices reach components as Component describes. Main thread only.
#include <cstdint>

#include "engine/scene/World.h"

namespace engine {

struct FrameLoopOptions {
  double stepSeconds = 1.0 / 60;
  int maxCatchUpSteps = 10;  // per Advance; must be at least 1
};

class FrameLoop {
 public:
  explicit FrameLoop(World& world, FrameLoopOptions options = {});
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  // Adds real time (negative or non-finite counts as none) and runs the steps it makes up.
  // Returns how many ran.
  int Advance(double realSeconds);
  // One step of dt; false (and no step) while paused, after quit, or for a dt that is not a
  // positive finite number of seconds.
  bool Step(double dt);

  void Pause(bool paused);
  void Quit();

  bool paused() const { return paused_; }
  bool quitting() const { return quit_; }
  // Real time received but not yet stepped: always less than one step after an Advance.
  double backlog() const { return backlog_; }
  // Whole steps dropped by capped catch-ups since the loop began.
  std::int64_t droppedSteps() const { return dropped_; }
  const FrameLoopOptions& options() const { return options_; }

 private:
  bool Running() const { return !paused_ && !quit_; }
  World& world_;
  FrameLoopOptions options_;
  double backlog_ = 0;
  std::int64_t dropped_ = 0;
  bool paused_ = false;
  bool quit_ = false;
};

}  // namespace engine
