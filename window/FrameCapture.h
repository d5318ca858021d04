#pragma once
// FrameCapture: frames read back from the window — for a test or tool (Request, then the frame
// held), for a script's `screenshot FILE` and the tester's F12 (saved as PNG). The frame is read
// after it is drawn and before it is shown, so what is saved is exactly what the window shows.
// Main thread only.
#include <SDL.h>

#include <optional>
#include <string>

#include "window/Sdl.h"

namespace app::window {

class FrameCapture {
 public:
  // The next frame drawn is also read back; frame() then holds it.
  void Request() { wanted_ = true; }
  // The next frame drawn is saved as a PNG file.
  void RequestScreenshot(std::string file) { screenshot_ = std::move(file); }
  // Whether the next frame must be drawn anew to be read.
  bool Pending() const { return wanted_ || screenshot_.has_value(); }

  struct Saved {
    std::string file;
    std::string error;  // empty when it was written
  };
  // Reads the frame just drawn when asked to, and saves the screenshot asked for, if any.
  std::optional<Saved> Take(SDL_Renderer* renderer);

  SDL_Surface* frame() const { return frame_.get(); }

 private:
  bool Save(const std::string& file, std::string& error) const;

  bool wanted_ = false;
  std::optional<std::string> screenshot_;
  SurfaceHandle frame_;
};

}  // namespace app::window
