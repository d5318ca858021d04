#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The overlay shown while a level is loaded: progress bar, please-wait image, and on failure a
// check-internet image with a retry button.
class DownloadPanel : public engine::Component {
 public:
  engine::GameObject* imgNewChapter = nullptr;
  engine::GameObject* progressBarParent = nullptr;
  engine::GameObject* btnRetry = nullptr;
  engine::GameObject* imgPleaseWait = nullptr;
  engine::GameObject* imgCheckInternet = nullptr;
  engine::Image* imgProgressBar = nullptr;
  engine::Text* txtProgressRate = nullptr;

  void OpenPanel(int level);
  void ClosePanel();
  void ShowError();
  void HideError();
  void UpdateProgressBarValues(float progressAmount);
  void BtnRetry();
};
