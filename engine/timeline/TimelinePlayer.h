#pragma once
// Plays a TimelineAsset on the game clock. Play restarts from the start; playback advances in
// Update; when it reaches the end the player holds its last frame (state stays as evaluated at the
// end) and stops. Signals fire once when playback passes their time, one at the very end included.
#include <functional>

#include "engine/scene/Component.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

class TimelinePlayer : public Component {
 public:
  TimelineAssetRef asset;
  // Plays from the start whenever the object becomes active (so switching it off and on restarts it).
  bool playOnAwake = false;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }
  // Called for a signal whose receiver is unknown or missing on its target (reported, never fatal).
  std::function<void(const std::string&)> onSignalError;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  // False when game code called from the timeline destroyed or restarted this player.
  bool Evaluate(const TimelineAsset& timeline, double t);
  bool playing_ = false;
  int plays_ = 0;
  double time_ = 0;
  double last_ = -1;  // time of the last evaluation; -1 before the first so a signal at 0 fires
};

// Curve properties a timeline can drive.
struct TimelineProperties {
  static bool IsKnown(const std::string& property);
  static bool Apply(GameObject& target, const std::string& property, float value);
};

}  // namespace engine
