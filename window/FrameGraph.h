#pragma once
// FrameGraph: the tester's frame-time graph — the time between the last presented frames, one bar
// each, against lines at one and two frames of 60 a second, with the mean and the worst.
#include <array>
#include <cstddef>
#include <string>

#include "window/OverlayPainter.h"

namespace app::window {

class FrameGraph {
 public:
  static constexpr std::size_t kFrames = 240;

  void Add(double seconds);
  // The caption's figures change twice a second, not every frame, so it is not set anew each frame.
  void Draw(const OverlayPainter& painter, const PixelRect& area);
  std::size_t count() const { return count_; }
  double Mean() const;
  double Worst() const;

 private:
  std::array<float, kFrames> ms_{};
  std::size_t next_ = 0, count_ = 0;
  std::string caption_;
  std::size_t captionAge_ = 0;
};

}  // namespace app::window
