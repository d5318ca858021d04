/*
 * Plays a script line by line: Advance keeps calling Execute until a command needs a frame, then
 * tells the window how many steps to run. Execute leaves pending work in `framesLeft_` or
 * `waitUntil_`, which Advance uses up before it takes another line. The caller must run the
 * returned step before calling again, since a wait ends only when the host's unscaled time has
 * moved on.
 */
#include "app/window/PlayScript.h"

#include <istream>
#include <sstream>

#include "app/OptionParser.h"

namespace app::window {

namespace {

// The driver's bounds.
constexpr double kMaxWaitSeconds = 1e6;
// The error texts in Execute spell out both limits, so they change together.
constexpr long kMaxFrames = 10'000'000;

}  // namespace

// Every line is copied now, so the stream may close after construction.
PlayScript::PlayScript(std::istream& in) {
  for (std::string line; std::getline(in, line);) lines_.push_back(line);
}

std::optional<int> PlayScript::Advance(ScriptHost& host) {
  for (;;) {
    // With `frames 3`, Execute sets 3 and this branch returns 1 on that call and the next two.
    // `frames 0` never gets here: it returns 0 below, one frame without a step.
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

bool PlayScript::Execute(const std::string& raw, ScriptHost& host) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos || line[start] == '#') return false;
  std::istringstream in(line.substr(start));
  std::string command, rest;
  in >> command;
  // Inner spaces survive, so `tap Play Button` looks for "Play Button".
  std::getline(in >> std::ws, rest);
  auto fail = [&](const std::string& text) {
    host.Error(text);
    return false;
  };
  auto report = [&](const std::string& error) {
    if (!error.empty()) host.Error(command + " " + rest + ": " + error);
    return false;
  };
  if (command == "tap") return rest.empty() ? fail("tap: which object?") : report(host.Tap(rest));
  if (command == "echo") {
    host.Echo(rest);
    return false;
  }
  if (command == "wait") {
    auto seconds = OptionParser::ParseReal(rest);
    if (!seconds || *seconds < 0 || *seconds > kMaxWaitSeconds)
      return fail("wait: expected seconds from 0 to 1000000, got " + OptionParser::Quote(rest));
    // Summed steps such as 1/30 can land a hair under the target; the 1e-9 spares an extra step
    // then.
    waitUntil_ = host.UnscaledTime() + *seconds - 1e-9;
    return true;
  }
  if (command == "frames") {
    auto n = OptionParser::ParseWhole<long>(rest);
    if (!n || *n < 0 || *n > kMaxFrames) return fail("frames: expected a whole number from 0 to 10000000, got " + OptionParser::Quote(rest));
    framesLeft_ = *n;
    return true;
  }
  if (command == "clock") {
    auto seconds = OptionParser::ParseReal(rest);
    if (!seconds) return fail("clock: expected a number of seconds, got " + OptionParser::Quote(rest));
    return report(host.MoveClock(*seconds));
  }
  if (command == "ad") return rest.empty() ? fail("ad: which policy?") : report(host.SetAdPolicy(rest));
  if (command == "screenshot") {
    std::istringstream words(rest);
    std::string file, name, extra;
    words >> file >> name >> extra;
    // A third word is refused, so neither the file nor the object name can contain spaces here.
    if (file.empty() || !extra.empty()) return fail("screenshot: expected FILE and optionally the NAME of an object that must show");
    const std::string error = host.Screenshot(file, name.empty() ? std::nullopt : std::optional<std::string>(name));
    if (!error.empty()) return fail("screenshot " + file + ": " + error);
    return true;
  }
  return fail("unknown command: " + command);
}

}  // namespace app::window
