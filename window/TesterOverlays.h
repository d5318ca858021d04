#pragma once
// TesterOverlays: what the tester's keys show over the phone, each off until asked for — F1 the
// list of keys, E the event inspector (wheel, PgUp/PgDn, Home/End scroll), G the frame-time graph,
// O the object under the mouse with what a tap there would do — and the short notices any key or
// the content watcher leaves (gone after a few seconds), with the watcher's fault lines while a
// source has faults. Main thread only.
#include <SDL.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "window/EventInspector.h"
#include "window/EventLog.h"
#include "window/FrameGraph.h"
#include "window/OverlayPainter.h"
#include "engine/render/DrawList.h"

namespace app::window {

class TesterOverlays {
 public:
  // The overlays' own keys; false for any other.
  bool HandleKey(SDL_Keycode key);
  void Wheel(int lines);
  // The mouse in window pixels while it is over the window.
  void MouseAt(std::optional<engine::Vec2> pixel) { mouse_ = pixel; }
  void FrameTook(double seconds) { graph_.Add(seconds); }
  // A notice at the bottom of the phone for a few seconds from `now` (real seconds).
  void Show(std::string text, double now);

  // What is drawn over the scene changes on its own (a countdown, a graph, notices that expire), so
  // while any of it shows every frame is drawn.
  bool Shown(const std::vector<std::string>& faults) const;
  // `faults`: the content watcher's fault lines (none without a watcher).
  void Draw(const OverlayPainter& painter, const PhoneView& view, const engine::DrawList& list, const EventLog& events,
            const std::vector<std::string>& faults, double now);

 private:
  struct Notice {
    std::string text;
    double until;  // real seconds
  };

  EventInspector inspector_;
  FrameGraph graph_;
  bool showEvents_ = false, showGraph_ = false, showProbe_ = false, showHelp_ = false;
  std::optional<engine::Vec2> mouse_;
  std::deque<Notice> notices_;
};

}  // namespace app::window
