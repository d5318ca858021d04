/*
 * Stores the changed volume before calling the observer, so the observer can already read it.
 */
#include "engine/services/MasterVolume.h"

#include <cmath>

namespace engine {

void MasterVolume::Set(float volume) {
  if (!std::isfinite(volume)) return;
  if (volume < 0) volume = 0;
  if (volume == value_) return;
  value_ = volume;
  if (observer_) observer_(value_);
}

}  // namespace engine
