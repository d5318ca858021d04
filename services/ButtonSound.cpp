/*
 * Swaps two looks by activating one image and deactivating the other; an empty reference is
 * skipped.
 */
#include "services/ButtonSound.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

void ButtonSound::EnableSound() {
  Show(imgEnabled, true);
  Show(imgDisabled, false);
}

void ButtonSound::DisableSound() {
  Show(imgEnabled, false);
  Show(imgDisabled, true);
}
