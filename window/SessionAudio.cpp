/*
 * Passes the game's volume and advert state on to the audio device, and opens that device at most
 * once, whichever of its two triggers comes first.
 */
#include "window/SessionAudio.h"

#include <ostream>
#include <string>

namespace app::window {

void SessionAudio::Update(float masterVolume, bool advertPlaying) {
  audio_.SetMasterVolume(masterVolume);
  audio_.SetAdvertPlaying(advertPlaying);
  audio_.Update();
}

void SessionAudio::FirstFrameShown() {
  if (!audio_.muted()) OpenOnce();
}

bool SessionAudio::ToggleMute() {
  audio_.SetMuted(!audio_.muted());
  if (!audio_.muted() && !tried_) OpenOnce();
  return !audio_.muted();
}

void SessionAudio::OpenOnce() {
  if (tried_) return;
  // Set before the attempt, so a failed open is neither retried nor reported again.
  tried_ = true;
  if (std::string why; !audio_.Open(why)) err_ << "tobin play: " << why << "; the window is silent\n";
}

}  // namespace app::window
