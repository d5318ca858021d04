/*
 * Swaps two looks by activating one image and deactivating the other; an empty reference is
 * skipped.
 */
#include "services/ButtonHaptic.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

void ButtonHaptic::EnableHaptic() {
  Show(imgEnabled, true);
  Show(imgDisabled, false);
}

void ButtonHaptic::DisableHaptic() {
  Show(imgEnabled, false);
  Show(imgDisabled, true);
}
