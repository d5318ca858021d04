#pragma once
// TextPanel: a translucent box of monospaced lines with a title, the form every tester overlay's
// text takes (the event inspector, the key help, the content tool's faults).
#include <string>
#include <vector>

#include "window/OverlayPainter.h"

namespace app::window {

struct TextPanelStyle {
  Rgba8 background{0, 0, 0, 200};
  Rgba8 title{255, 220, 120, 255};
  Rgba8 text{230, 230, 230, 255};
  int pixelSize = 13;
  // Long lines go on under themselves (broken at spaces, indented) instead of being cut: for a
  // list to read whole, such as the key help.
  bool wrap = false;
};

// Draws `lines` from `first` on, as many as fit in `area` below the title; long lines are cut at
// the panel's width (or wrapped, see TextPanelStyle::wrap). Returns how many lines fit.
int DrawTextPanel(const OverlayPainter& painter, const PixelRect& area, const std::string& title,
                  const std::vector<std::string>& lines, std::size_t first = 0, const TextPanelStyle& style = {});

}  // namespace app::window
