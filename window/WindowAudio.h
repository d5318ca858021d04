#pragma once
// WindowAudio: the window's sound — a short tick for a tap that clicks a button, played at the
// game's master volume, and the advert's jingle, looped while an advert is on screen at the
// advert's own level (the advert, not the game, makes it; the game is muted meanwhile). Both are
// made in code at start. The device is opened once; a machine without sound gets a message on the
// error stream and a silent window. The device sleeps while nothing plays, so a quiet menu costs
// no mixing. Mixing runs on SDL's audio thread; every call here is on the main thread and takes the
// device's lock for what the mixer reads.
#include <SDL.h>

#include <string>
#include <vector>

namespace app::window {

class WindowAudio {
 public:
  WindowAudio() { MakeSounds(); }
  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;
  ~WindowAudio();

  // False (and why, in `error`) when there is no sound; the window goes on silently.
  bool Open(std::string& error);
  bool open() const { return device_ != 0; }

  // The game's master volume, 0..1 (the device profile's, which the game sets); the tester's mute on top.
  void SetMasterVolume(float volume);
  void SetMuted(bool muted);
  bool muted() const { return muted_; }
  void PlayTap();
  void SetAdvertPlaying(bool playing);
  // Once a frame: the device sleeps once nothing plays.
  void Update();

  int sampleRate() const { return rate_; }
  // The sounds as made, for tests: one channel of floats at sampleRate().
  const std::vector<float>& tapSound() const { return tap_; }
  const std::vector<float>& advertSound() const { return jingle_; }
  // Mixes `count` samples as the audio thread would (tests call it with the device closed).
  void Mix(float* out, int count);

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  void MakeSounds();

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  std::vector<float> tap_, jingle_;
  // Read by the mixer under the device lock.
  float master_ = 1;
  bool muted_ = false;
  std::size_t tapAt_ = 0;  // tap_.size(): not playing
  bool advert_ = false;
  std::size_t jingleAt_ = 0;
  bool made_ = false;
  bool started_ = false;  // the audio subsystem is ours to quit
  bool awake_ = false;
};

}  // namespace app::window
