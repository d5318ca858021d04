#pragma once
// SessionScriptHost: the driver's commands carried out in the window, for a script (PlayScript)
// and for the tester's keys, which move the real clock and set the advert policy the same way:
// taps by name through the same path as the driver's (with the tap's tick, and recorded), the real
// clock moved within the driver's bounds, the advert policy set, screenshots taken from the next
// frame, and the driver's echo, screenshot and error lines printed on the session's output. Main
// thread only.
#include <iosfwd>
#include <optional>
#include <string>

#include "app/App.h"
#include "window/FrameCapture.h"
#include "window/PlayScript.h"
#include "window/SessionAudio.h"
#include "window/SessionRecording.h"
#include "engine/time/Clock.h"

namespace app::window {

class SessionScriptHost final : public ScriptHost {
 public:
  SessionScriptHost(App& app, engine::ManualClock& realClock, double step, SessionAudio& audio, SessionRecording& recording,
                    FrameCapture& capture, std::ostream& out)
      : app_(app), realClock_(realClock), step_(step), audio_(audio), recording_(recording), capture_(capture), out_(out) {}

  std::string Tap(const std::string& name) override;
  std::string MoveClock(double seconds) override;
  std::string SetAdPolicy(const std::string& policy) override;
  std::string Screenshot(const std::string& file, const std::optional<std::string>& mustShow) override;
  void Echo(const std::string& text) override;
  void Error(const std::string& text) override;
  double UnscaledTime() const override;
  double Step() const override { return step_; }

  // The line for a screenshot saved (or the error line for one that could not be).
  void Saved(const FrameCapture::Saved& saved);

 private:
  App& app_;
  engine::ManualClock& realClock_;
  double step_;
  SessionAudio& audio_;
  SessionRecording& recording_;
  FrameCapture& capture_;
  std::ostream& out_;
};

}  // namespace app::window
