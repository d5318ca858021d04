/*
 * Synthesises a tap sound and an advert jingle and mixes them in SDL's audio callback. The main
 * thread changes the play positions, volume and mute under the device lock, since the callback
 * reads them on another thread. Update pauses the device when nothing plays, and has to be called
 * after a tap has run out, because the callback does not pause it.
 */
#include "window/WindowAudio.h"

#include <algorithm>
#include <cmath>

namespace app::window {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The device lock around the mixer's state; nothing to lock with the device closed.
class Lock {
 public:
  explicit Lock(SDL_AudioDeviceID device) : device_(device) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~Lock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

WindowAudio::~WindowAudio() {
  // Closed before the subsystem quits and the members go, so no callback can still be using them.
  if (device_) SDL_CloseAudioDevice(device_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Lengths follow the sample rate: at 48000 a tap has 2880 samples and a note 7200.
void WindowAudio::MakeSounds() {
  // A tap: 60 ms of a 1320 Hz tone falling off fast.
  const int tapLength = rate_ * 60 / 1000;
  tap_.resize(static_cast<std::size_t>(tapLength));
  for (int i = 0; i < tapLength; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate_);
    tap_[static_cast<std::size_t>(i)] = 0.35f * std::sin(2 * kPi * 1320 * t) * std::exp(-t * 70);
  }
  // The jingle: four notes rising (C5 E5 G5 C6), 150 ms each, then a rest, looped.
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
  const int note = rate_ * 150 / 1000;
  // Six note lengths for four notes: the last two stay silent and form the 300 ms rest.
  jingle_.assign(static_cast<std::size_t>(note * 6), 0.0f);
  for (int n = 0; n < 4; ++n)
    for (int i = 0; i < note; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(rate_);
      // The volume rises over the first 5 ms, as a sudden start would click, and then decays.
      const float envelope = std::min(1.0f, t * 200) * std::exp(-t * 9);
      jingle_[static_cast<std::size_t>(n * note + i)] = 0.2f * envelope * std::sin(2 * kPi * notes[n] * t);
    }
  // A position at the end means no tap is playing; PlayTap starts one by setting it to 0.
  tapAt_ = tap_.size();
  made_ = true;
}

bool WindowAudio::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  started_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = rate_;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &WindowAudio::Callback;
  want.userdata = this;
  // Made before the device opens, so the callback finds them ready.
  MakeSounds();
  // No changes to the format are allowed, so SDL converts if needed and Mix can count on mono
  // floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  return true;  // paused until something plays
}

void WindowAudio::Callback(void* self, Uint8* stream, int bytes) {
  static_cast<WindowAudio*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void WindowAudio::Mix(float* out, int count) {
  if (!made_) MakeSounds();
  // The master volume applies to the tap alone, while mute silences the jingle as well; both
  // positions move on when muted.
  const float game = muted_ ? 0 : master_;
  for (int i = 0; i < count; ++i) {
    float sample = 0;
    if (tapAt_ < tap_.size()) sample += tap_[tapAt_++] * game;
    if (advert_) {
      sample += jingle_[jingleAt_] * (muted_ ? 0 : 1);
      jingleAt_ = (jingleAt_ + 1) % jingle_.size();
    }
    out[i] = std::clamp(sample, -1.0f, 1.0f);
  }
}

void WindowAudio::Update() {
  if (!device_) return;
  bool playing = false;
  {
    // Held only to read the state, and released before the device is paused or resumed.
    Lock lock(device_);
    playing = tapAt_ < tap_.size() || advert_;
  }
  if (playing != awake_) SDL_PauseAudioDevice(device_, playing ? 0 : 1);
  awake_ = playing;
}

void WindowAudio::SetMasterVolume(float volume) {
  Lock lock(device_);
  // A NaN would pass through clamp unchanged, so volumes that are not finite become 0 first.
  master_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
}

void WindowAudio::SetMuted(bool muted) {
  Lock lock(device_);
  muted_ = muted;
}

void WindowAudio::PlayTap() {
  {
    Lock lock(device_);
    if (!made_) MakeSounds();
    tapAt_ = 0;
  }
  // Outside the block above, because Update takes the lock itself.
  Update();
}

void WindowAudio::SetAdvertPlaying(bool playing) {
  {
    Lock lock(device_);
    if (!made_) MakeSounds();
    // Only a change from off to on rewinds the jingle; repeated calls let it play on.
    if (playing && !advert_) jingleAt_ = 0;
    advert_ = playing;
  }
  Update();
}

}  // namespace app::window
