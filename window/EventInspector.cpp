/*
 * Draws a run of the log's lines ending a number of lines before the newest. Each draw compares
 * the log's running total with the previous draw's, so the log need not know that a view is held.
 */
#include "window/EventInspector.h"

#include <algorithm>
#include <string>
#include <vector>

namespace app::window {

void EventInspector::Draw(const OverlayPainter& painter, const EventLog& log, const PixelRect& area) {
  // Held back: lines that arrived since count as scrolled past, so the view stays on what it showed.
  if (back_ > 0 && drawn_ && log.total() > heldTotal_) back_ += static_cast<long>(log.total() - heldTotal_);
  drawn_ = true;
  heldTotal_ = log.total();
  const auto& all = log.lines();
  const long count = static_cast<long>(all.size());
  // With 400 lines kept this stops at 399, leaving the oldest line in view.
  back_ = std::min(back_, std::max(0L, count - 1));
  const TextPanelStyle style;
  const long fit = std::max(1L, static_cast<long>((area.h - 12 - style.pixelSize - 5) / (style.pixelSize + 3)));
  // With 400 lines, back_ 10 and room for 20, indices 370 to 389 show.
  const long end = count - back_, begin = std::max(0L, end - fit);
  std::vector<std::string> shown(all.begin() + begin, all.begin() + end);
  std::string title = "events (" + std::to_string(log.total()) + ")";
  title += back_ > 0 ? ", " + std::to_string(back_) + " newer below: End follows" : ", wheel or PgUp/PgDn scrolls";
  DrawTextPanel(painter, area, title, shown, 0, style);
}

}  // namespace app::window
