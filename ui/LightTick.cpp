/*
 * Counts ticks in a static, whose Reset is registered with StaticState.
 */
#include "ui/LightTick.h"

#include "engine/base/StaticState.h"

int LightTick::given_ = 0;

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("LightTick", &LightTick::Reset);
}  // namespace

void LightTick::Give() { ++given_; }
