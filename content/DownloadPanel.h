#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The overlay shown while a level is loaded: progress bar, please-wait image, and on failure a
// check-internet image with a retry button.
class DownloadPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> imgNewChapter;
  engine::Ref<engine::GameObject> progressBarParent;
  engine::Ref<engine::GameObject> btnRetry;
  engine::Ref<engine::GameObject> imgPleaseWait;
  engine::Ref<engine::GameObject> imgCheckInternet;
  engine::Ref<engine::Image> imgProgressBar;
  engine::Ref<engine::Text> txtProgressRate;

  void OpenPanel(int level);
  void ClosePanel();
  void ShowError();
  void HideError();
  void UpdateProgressBarValues(float progressAmount);
  void BtnRetry();
};
