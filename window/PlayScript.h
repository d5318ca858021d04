#pragma once
// PlayScript: `tobin play --script FILE` — the window driven by a script instead of the mouse, in
// the headless driver's words, for screenshots and demonstrations: `tap NAME`, `wait S`,
// `frames N`, `clock S`, `ad POLICY`, `echo TEXT`, `# comment`, and the window's own
// `screenshot FILE [NAME]` (the frame as shown, as PNG; with NAME only while that object is active,
// so a screen that is not there is not taken for another). A scripted window runs one fixed step
// per shown frame, as fast as it can, and its real clock moves only by `clock`: it plays exactly as
// the driver would. The lines are read, and refused, by the driver's own reader (app/DriverScript),
// so bounds and messages are the driver's; they print as the driver's do ({"k":"echo",…},
// {"k":"error",…}); an error does not stop the script. When the script ends the window quits.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app::window {

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Each returns why it failed, empty when it was done. MoveClock keeps the driver's bounds
  // (script::ClockFault); SetAdPolicy takes a policy the script's reader accepted.
  virtual std::string Tap(const std::string& name) = 0;
  virtual std::string MoveClock(double seconds) = 0;
  virtual std::string SetAdPolicy(const std::string& policy) = 0;
  // Taken from the frame drawn next, before it is shown.
  virtual std::string Screenshot(const std::string& file, const std::optional<std::string>& mustShow) = 0;
  virtual void Echo(const std::string& text) = 0;
  virtual void Error(const std::string& text) = 0;
  virtual double UnscaledTime() const = 0;
  virtual double Step() const = 0;
};

class PlayScript {
 public:
  explicit PlayScript(std::istream& in);

  // Carries out the commands that take no frames, up to the next one that does (or a screenshot,
  // which needs this frame drawn as it is). Returns the fixed steps to run this frame (0 or 1), or
  // nothing once the script has ended.
  std::optional<int> Advance(ScriptHost& host);
  bool done() const { return next_ >= lines_.size() && framesLeft_ == 0 && !waitUntil_; }

 private:
  // True when the command leaves the rest of the frame to the window.
  bool Execute(const std::string& line, ScriptHost& host);

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  long framesLeft_ = 0;
  std::optional<double> waitUntil_;
};

}  // namespace app::window
