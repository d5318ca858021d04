/*
 * Carries out script commands on the running app and mirrors the ones that change the session into
 * the recording. Taps, clock moves, policies and screenshots return an empty string when accepted
 * and a reason otherwise. Output goes out as one JSON object per line, flushed each time so that a
 * reader sees it at once.
 */
#include "window/SessionScriptHost.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/DriverScript.h"
#include "engine/render/Input.h"
#include "platform/AdShowPolicy.h"

namespace app::window {

using json = nlohmann::ordered_json;

std::string SessionScriptHost::Tap(const std::string& name) {
  // The script's taps are the driver's: by name, through the same path.
  const engine::TapResult r = engine::Input::TapObject(app_.world(), name);
  if (r.clicked) audio_.PlayTap();
  if (r.clicked) recording_.Tap(name);
  // A tap can both click and report an error; it is then heard and recorded, yet the error is
  // still returned.
  if (!r.clicked || !r.error.empty()) return r.error.empty() ? "nothing happened" : r.error;
  return "";
}

std::string SessionScriptHost::MoveClock(double seconds) {
  // Checked before anything moves, so a refused step leaves both the clock and the recording as
  // they were.
  if (std::string why = script::ClockFault(realClock_.UtcNow(), seconds); !why.empty()) return why;
  realClock_.Advance(std::chrono::duration<double>(seconds));
  recording_.Clock(seconds);
  return "";
}

std::string SessionScriptHost::SetAdPolicy(const std::string& text) {
  std::optional<platform::AdShowPolicy> policy = platform::AdShowPolicy::Parse(text);
  if (!policy) return std::string("expected ") + platform::AdShowPolicy::kAccepted;
  app_.phone().ads.SetShowPolicy(*policy);
  // Records the parsed policy written back as text, not the script's own spelling.
  recording_.Ad(policy->ToString());
  return "";
}

std::string SessionScriptHost::Screenshot(const std::string& file, const std::optional<std::string>& mustShow) {
  if (mustShow && !app_.world().FindObject(*mustShow)) return *mustShow + " is not on screen";
  // This only files the request; the outcome is printed later through Saved.
  capture_.RequestScreenshot(file);
  return "";
}

double SessionScriptHost::UnscaledTime() const { return app_.world().clock().unscaledTime(); }

void SessionScriptHost::Echo(const std::string& text) { out_ << json{{"k", "echo"}, {"s", text}}.dump() << "\n" << std::flush; }

void SessionScriptHost::Error(const std::string& text) {
  // Bytes that are not valid UTF-8 are replaced here, as dump would otherwise throw while
  // reporting an error.
  out_ << json{{"k", "error"}, {"s", text}}.dump(-1, ' ', false, json::error_handler_t::replace) << "\n" << std::flush;
}

void SessionScriptHost::Saved(const FrameCapture::Saved& saved) {
  if (!saved.error.empty()) return Error("screenshot " + saved.file + ": " + saved.error);
  out_ << json{{"k", "screenshot"}, {"file", saved.file}, {"f", app_.world().clock().frameCount()}}.dump() << "\n" << std::flush;
}

}  // namespace app::window
