#include "economy/SkinManager.h"

#include "engine/base/StaticState.h"

engine::Ref<SkinManager> SkinManager::instance;

namespace {
void ForgetInstance() { SkinManager::instance.Reset(); }
const bool kStaticsRegistered = engine::StaticState::Register("SkinManager", &ForgetInstance);
}  // namespace

void SkinManager::Awake() {
  if (!instance) instance = this;
}
