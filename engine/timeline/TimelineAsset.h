#pragma once
// An authored animation: tracks over objects of the instance, by path relative to the player's
// object ("" is the player's own object).
//   activation: the target is active inside its clips, inactive outside them;
//   curve:      a property of the target follows keys, linear between keys, held outside them;
//   signal:     at its time a registered receiver on the target is called once.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct ActivationClip {
  double start = 0, end = 0;
};
struct ActivationTrack {
  std::string target;
  std::vector<ActivationClip> clips;
};
struct CurveKey {
  double time = 0;
  float value = 0;
};
struct CurveTrack {
  std::string target;
  std::string property;  // a name TimelineProperties::IsKnown accepts
  std::vector<CurveKey> keys;  // sorted by time
};
struct SignalMarker {
  double time = 0;
  std::string target;
  std::string receiver;  // "Type.Method", registered in SignalRegistry
};

struct TimelineAsset {
  double duration = 0;
  std::vector<ActivationTrack> activations;
  std::vector<CurveTrack> curves;
  std::vector<SignalMarker> signals;  // sorted by time
};
using TimelineAssetRef = std::shared_ptr<const TimelineAsset>;

}  // namespace engine
