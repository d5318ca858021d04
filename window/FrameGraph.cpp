/*
 * Keeps recent frame times in a ring of fixed size and draws them as coloured bars with guide
 * lines and a caption. Until the ring fills, only the first count_ slots hold times, which is why
 * the mean and the worst read just those.
 */
#include "window/FrameGraph.h"

#include <algorithm>
#include <cstdio>

namespace app::window {

void FrameGraph::Add(double seconds) {
  ms_[next_] = static_cast<float>(seconds * 1000);
  next_ = (next_ + 1) % kFrames;
  count_ = std::min(count_ + 1, kFrames);
}

double FrameGraph::Mean() const {
  if (count_ == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < count_; ++i) sum += ms_[i];
  return sum / static_cast<double>(count_);
}

double FrameGraph::Worst() const { return count_ == 0 ? 0 : *std::max_element(ms_.begin(), ms_.begin() + static_cast<long>(count_)); }

void FrameGraph::Draw(const OverlayPainter& painter, const PixelRect& area) {
  painter.Fill(area, {0, 0, 0, 190});
  const float top = 50;  // milliseconds at the top of the graph
  // Times above the top are cut to full height, so a long stall cannot leave the panel.
  auto yOf = [&](float ms) { return area.y + area.h - std::min(ms, top) / top * area.h; };
  const float barWidth = area.w / static_cast<float>(kFrames);
  // With 3 frames stored, next_ is 3 and reading starts at slot 0; once full, it starts at next_,
  // the oldest.
  for (std::size_t i = 0; i < count_; ++i) {
    // Oldest on the left.
    const std::size_t at = (next_ + kFrames - count_ + i) % kFrames;
    const float ms = ms_[at];
    // The limits sit just above 16.7 and 33.3 ms, so slight jitter keeps its colour.
    const Rgba8 colour = ms <= 17.5f ? Rgba8{80, 220, 120, 230} : ms <= 34 ? Rgba8{240, 200, 60, 230} : Rgba8{240, 70, 60, 230};
    const float x = area.x + static_cast<float>(i) * barWidth, y = yOf(ms);
    painter.Fill({x, y, std::max(barWidth - 0.5f, 1.0f), area.y + area.h - y}, colour);
  }
  for (float ms : {1000.0f / 60, 2000.0f / 60}) painter.Line(area.x, yOf(ms), area.x + area.w, yOf(ms), {255, 255, 255, 120});
  if (caption_.empty() || ++captionAge_ >= 30) {
    char text[96];
    std::snprintf(text, sizeof text, "frame %.1f ms mean, %.1f ms worst (last %zu)", Mean(), Worst(), count_);
    caption_ = text;
    captionAge_ = 0;
  }
  painter.Text(caption_, area.x + 4, area.y + 2, {255, 255, 255, 255}, 12);
}

}  // namespace app::window
