/*
 * Paints a box, its title and then as many lines as fit, cutting or wrapping those wider than the
 * panel.
 */
#include "window/TextPanel.h"

#include <algorithm>

namespace app::window {

int DrawTextPanel(const OverlayPainter& painter, const PixelRect& area, const std::string& title,
                  const std::vector<std::string>& lines, std::size_t first, const TextPanelStyle& style) {
  painter.Fill(area, style.background);
  const float pad = 6, lineHeight = static_cast<float>(style.pixelSize) + 3;
  const float glyph = static_cast<float>(style.pixelSize) * 0.6f;  // DejaVu Sans Mono's advance
  // At 13 pixels a glyph is 7.8 wide, so a panel 400 wide has 388 / 7.8, or 49 columns.
  const std::size_t columns = static_cast<std::size_t>(std::max(1.0f, (area.w - 2 * pad) / glyph));
  float y = area.y + pad;
  painter.Text(title, area.x + pad, y, style.title, style.pixelSize);
  y += lineHeight + 2;
  int shown = 0;
  for (std::size_t i = first; i < lines.size() && y + lineHeight <= area.y + area.h; ++i, ++shown, y += lineHeight) {
    std::string line = lines[i];
    // Wrapped: each piece up to the last space that fits, the rest indented under the line's text.
    constexpr std::size_t kIndent = 13;
    // Wrapping needs room for two more rows and more than 21 columns; otherwise the line is cut
    // below.
    while (style.wrap && line.size() > columns && columns > kIndent + 8 && y + 2 * lineHeight <= area.y + area.h) {
      std::size_t cut = line.rfind(' ', columns);
      // A cut inside the indent would never shorten the line and the loop would not end, so the
      // piece is then broken at full width.
      if (cut == std::string::npos || cut <= kIndent) cut = columns;
      painter.Text(line.substr(0, cut), area.x + pad, y, style.text, style.pixelSize);
      line = std::string(kIndent, ' ') + line.substr(line.find_first_not_of(' ', cut) == std::string::npos ? line.size() : line.find_first_not_of(' ', cut));
      y += lineHeight;
    }
    painter.Text(line.size() > columns ? line.substr(0, columns - 1) + "…" : line, area.x + pad, y, style.text, style.pixelSize);
  }
  // Counts entries of `lines`, not rows: one wrapped over three rows adds one.
  return shown;
}

}  // namespace app::window
