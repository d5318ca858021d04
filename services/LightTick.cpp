/*
 * Counts each tick before asking for the pulse, so the count grows even when no vibration manager
 * exists.
 */
#include "services/LightTick.h"

#include "engine/base/StaticState.h"
#include "services/VibrationManager.h"

int LightTick::given_ = 0;

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("LightTick", &LightTick::Reset);
}  // namespace

void LightTick::Give() {
  ++given_;
  if (VibrationManager* vibration = VibrationManager::Instance()) vibration->VibrateLight();
}
