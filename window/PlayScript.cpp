/*
 * Holds the whole script in memory and plays it as a small state machine, with Advance called once
 * per frame. Frames still owed come first, then a pending wait, then the next line. Execute sets
 * that state, and the host carries out the effects.
 */
#include "window/PlayScript.h"

#include <istream>

#include "app/DriverScript.h"

namespace app::window {

PlayScript::PlayScript(std::istream& in) {
  for (std::string line; std::getline(in, line);) lines_.push_back(line);
}

std::optional<int> PlayScript::Advance(ScriptHost& host) {
  for (;;) {
    // "frames 3" gives 1 on three calls, the first being the call that read the line.
    if (framesLeft_ > 0) {
      --framesLeft_;
      return 1;
    }
    if (waitUntil_) {
      if (host.UnscaledTime() < *waitUntil_) return 1;
      waitUntil_.reset();
    }
    if (next_ >= lines_.size()) return std::nullopt;
    // A screenshot leaves this frame as it is; a wait or frames runs its first step on the next turn.
    if (Execute(lines_[next_++], host) && framesLeft_ == 0 && !waitUntil_) return 0;
  }
}

bool PlayScript::Execute(const std::string& text, ScriptHost& host) {
  using script::Verb;
  const script::Line line =
      script::Read(text, host.Step(), {Verb::Tap, Verb::Wait, Verb::Frames, Verb::Clock, Verb::Ad, Verb::Echo, Verb::Screenshot});
  if (!line.error.empty()) host.Error(line.error);
  if (!line.command) return false;
  const script::Command& c = *line.command;
  // A fault met carrying the command out; false: the frame goes on.
  auto report = [&](const std::string& why) {
    if (!why.empty()) host.Error(script::Failed(c, why));
    return false;
  };
  switch (c.verb) {
    case Verb::Tap: return report(host.Tap(c.text));
    case Verb::Echo:
      host.Echo(c.text);
      return false;
    case Verb::Wait:
      // The tiny allowance absorbs rounding: thirty steps of 1/30 may sum to just under 1, and
      // "wait 1" would otherwise take one more.
      waitUntil_ = host.UnscaledTime() + c.seconds - 1e-9;
      return true;
    case Verb::Frames:
      framesLeft_ = c.frames;
      return true;
    case Verb::Clock: return report(host.MoveClock(c.seconds));
    case Verb::Ad: return report(host.SetAdPolicy(c.text));
    case Verb::Screenshot: {
      // A failed screenshot is reported and gives false, so the script goes on within the same
      // frame.
      const std::string why = host.Screenshot(c.text, c.mustShow);
      return why.empty() || report(why);
    }
    default: return false;
  }
}

}  // namespace app::window
