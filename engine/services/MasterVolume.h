#pragma once
// MasterVolume: the loudness of everything the app plays, from 0 (silent) upwards, 1 being the
// device's full volume. It starts at the device profile's masterVolume. Code that silences the app
// for a while (an advert, the consent screen) saves the value, sets 0 and puts the saved value back.
//
// Contract: Set ignores a value that is not a finite number and treats a negative one as 0. The
// observer, if any, is called synchronously with the new value whenever a Set changes it (never
// for a Set to the same value), so the headless driver can print each change. Main thread only.
#include <functional>
#include <utility>

namespace engine {

class MasterVolume {
 public:
  using Observer = std::function<void(float volume)>;

  explicit MasterVolume(float initial = 1) { Set(initial); }

  float value() const { return value_; }
  void Set(float volume);
  // Replaces the observer (empty: none).
  void SetObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  float value_ = 1;
  Observer observer_;
};

}  // namespace engine
