#pragma once
// EventInspector: the tester's view of the event log, newest at the bottom. Scrolling back holds
// the view on older lines (new ones arriving do not move it); scrolling to the end follows again.
#include <cstddef>

#include "window/EventLog.h"
#include "window/TextPanel.h"

namespace app::window {

class EventInspector {
 public:
  // Positive: back towards older lines.
  void Scroll(long lines) { back_ = back_ + lines < 0 ? 0 : back_ + lines; }
  void ScrollToEnd() { back_ = 0; }
  void Draw(const OverlayPainter& painter, const EventLog& log, const PixelRect& area);
  long back() const { return back_; }

 private:
  long back_ = 0;             // lines back from the newest
  std::size_t heldTotal_ = 0;  // the log's total when the view was last drawn, to hold it while back
  bool drawn_ = false;
};

}  // namespace app::window
