#pragma once
// FramePacer: the window's time. Real time is counted from the session's start; it becomes whole
// steps of the game at the window's step (the driver's, so a recording runs the frames the driver
// runs) from a backlog of real time, at most kMaxCatchUpSteps a frame after a hitch with the rest
// dropped, as the app's frame loop does on its own; it reaches the real clock in whole seconds
// (each move a line of a recording, so the replay sees the same dates at the same frames); and
// frames are paced to 60 a second. Main thread only.
#include <chrono>
#include <optional>

namespace app::window {

class FramePacer {
 public:
  static constexpr double kFramePeriod = 1.0 / 60;
  // Steps a frame may run to catch up after a hitch (the frame loop's own bound).
  static constexpr int kMaxCatchUpSteps = 10;

  explicit FramePacer(double step) : step_(step) {}

  // Real seconds since the session began.
  double Now() const;
  // Starts a frame: the real seconds since the previous one began (nothing for the first frame).
  std::optional<double> BeginFrame();
  // The steps due now that `realSeconds` more have passed (while the game runs).
  int StepsDue(double realSeconds);
  // The whole seconds due to the real clock now that `realSeconds` more have passed (while the
  // game is not paused); 0 until a whole second has gathered.
  double ClockSecondsDue(double realSeconds);
  // Frames from here on are paced from now.
  void StartPacing() { deadline_ = Now(); }
  // Sleeps until the next frame is due; a late frame starts the count again rather than rushing.
  void WaitForNextFrame();

 private:
  double step_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  double lastFrameAt_ = -1;  // real seconds of the previous frame
  double backlog_ = 0;       // real time not yet stepped
  double clockBacklog_ = 0;  // real time not yet moved onto the real clock
  double deadline_ = 0;
};

}  // namespace app::window
