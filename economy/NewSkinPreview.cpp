/*
 * Goes through the models by position, switching on the matching one and skipping empty entries.
 */
#include "economy/NewSkinPreview.h"

void NewSkinPreview::LoadNewSkinPreview(int currentSkinIndex) {
  for (std::size_t i = 0; i < skins.size(); ++i)
    if (engine::GameObject* model = skins[i].get()) model->SetActive(static_cast<int>(i) == currentSkinIndex);
}
