#pragma once
// SessionAudio: the window's sound over a session — the device opened once, after the first frame
// is shown (opening one can take longer than the whole start) or when a window started muted is
// first unmuted; a machine without sound gets one line on the error stream and a silent window.
// Each frame it follows the game's master volume (the advert manager and the consent screen set it
// to 0 while they show) and whether an advert plays. Main thread only.
#include <iosfwd>

#include "window/WindowAudio.h"

namespace app::window {

class SessionAudio {
 public:
  explicit SessionAudio(std::ostream& err) : err_(err) {}

  // Once a frame, before it is drawn.
  void Update(float masterVolume, bool advertPlaying);
  // After the first frame is shown: the device opens unless the sound is off.
  void FirstFrameShown();
  // The tester's sound key; true when the sound is now on.
  bool ToggleMute();
  void SetMuted(bool muted) { audio_.SetMuted(muted); }
  void PlayTap() { audio_.PlayTap(); }

  WindowAudio& device() { return audio_; }

 private:
  void OpenOnce();

  std::ostream& err_;
  WindowAudio audio_;
  bool tried_ = false;
};

}  // namespace app::window
