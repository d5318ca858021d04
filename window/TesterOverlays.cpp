/*
 * Holds the on/off state of the tester's overlays and paints them over the phone in a fixed order,
 * later ones covering earlier ones. Keys and the wheel change that state, Show queues notices, and
 * Draw renders both and discards expired notices. Shown tells the caller whether anything here
 * still needs drawing.
 */
#include "window/TesterOverlays.h"

#include "window/ObjectProbe.h"
#include "window/TextPanel.h"

namespace app::window {

namespace {

constexpr double kNoticeSeconds = 2.5;

const std::vector<std::string>& KeyHelp() {
  static const std::vector<std::string> lines{
      "click        tap the phone there",
      "Esc          quit (pause and quit notices, preferences saved)",
      "E            event inspector (wheel, PgUp/PgDn, Home/End scroll)",
      "G            frame-time graph",
      "O            the object under the mouse",
      "M            sound on/off",
      "T            real clock +300 s (one energy refill)",
      "1 2 3 4 5    next adverts: watch, close-early, late-reward 2, fail, none",
      "F12          save this frame as tobin-FRAME.png",
      "F1           this list",
  };
  return lines;
}

}  // namespace

// The scroll keys are taken even while the inspector is hidden; false leaves a key, such as those
// for sound or the clock, to the caller.
bool TesterOverlays::HandleKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_F1: showHelp_ = !showHelp_; return true;
    case SDLK_e: showEvents_ = !showEvents_; return true;
    case SDLK_g: showGraph_ = !showGraph_; return true;
    case SDLK_o: showProbe_ = !showProbe_; return true;
    case SDLK_PAGEUP: inspector_.Scroll(10); return true;
    case SDLK_PAGEDOWN: inspector_.Scroll(-10); return true;
    // A count far beyond any likely log length stands for "to the other end" from ScrollToEnd.
    case SDLK_HOME: inspector_.Scroll(1'000'000); return true;
    case SDLK_END: inspector_.ScrollToEnd(); return true;
    default: return false;
  }
}

void TesterOverlays::Wheel(int lines) {
  // Three lines a notch, and nothing while the inspector is hidden.
  if (showEvents_) inspector_.Scroll(lines * 3);
}

// Each notice lasts equally long, so with a `now` that never goes back the queue stays sorted by
// expiry and Draw need only look at its front. One shown at 10.0 lasts until 12.5.
void TesterOverlays::Show(std::string text, double now) { notices_.push_back({std::move(text), now + kNoticeSeconds}); }

bool TesterOverlays::Shown(const std::vector<std::string>& faults) const {
  // Expired notices still count until a Draw removes them, which gives the frame that wipes them
  // from the screen.
  return showEvents_ || showGraph_ || showProbe_ || showHelp_ || !notices_.empty() || !faults.empty();
}

void TesterOverlays::Draw(const OverlayPainter& painter, const PhoneView& view, const engine::DrawList& list, const EventLog& events,
                          const std::vector<std::string>& faults, double now) {
  const PixelRect screen = view.Screen();
  if (showEvents_) inspector_.Draw(painter, events, {screen.x, screen.y, screen.w, screen.h * 0.45f});
  if (showGraph_) graph_.Draw(painter, {screen.x, screen.y + screen.h - 96, screen.w, 96});
  if (showProbe_ && mouse_) {
    // Nothing is probed when the mouse position has no matching point on the phone.
    if (auto point = view.ToPhone(mouse_->x, mouse_->y)) DrawProbe(painter, view, Probe(list, *point), mouse_->x, mouse_->y);
  }
  if (!faults.empty()) {
    TextPanelStyle style;
    style.background = {90, 0, 0, 220};
    style.title = {255, 200, 200, 255};
    DrawTextPanel(painter, {screen.x, screen.y + screen.h * 0.5f, screen.w, screen.h * 0.5f},
                  "content faults: the packs were not rebuilt (fix and save)", faults, 0, style);
  }
  if (showHelp_) {
    TextPanelStyle wrapped;
    wrapped.wrap = true;  // the whole list reads in a narrow window
    // The height of 340 pixels holds 19 rows at the default text size, leaving room for the ten
    // help lines to wrap in a narrow window.
    DrawTextPanel(painter, {screen.x + 8, screen.y + screen.h * 0.3f, screen.w - 16, 17.0f * 20}, "tester keys", KeyHelp(), 0, wrapped);
  }
  while (!notices_.empty() && notices_.front().until < now) notices_.pop_front();
  // The lowest notice starts 24 pixels above the bottom, or 120 when the graph takes the last 96.
  float y = screen.y + screen.h - (showGraph_ ? 96 : 0) - 24;
  // Walked from the back, so the newest notice is lowest and older ones stack upwards in steps of
  // 20.
  for (auto it = notices_.rbegin(); it != notices_.rend(); ++it, y -= 20) {
    const auto [w, h] = painter.Measure(it->text);
    painter.Fill({screen.x + 6, y - 2, static_cast<float>(w) + 10, static_cast<float>(h) + 4}, {0, 0, 0, 200});
    painter.Text(it->text, screen.x + 11, y, {255, 255, 255, 255});
  }
}

}  // namespace app::window
