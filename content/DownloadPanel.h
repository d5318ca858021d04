#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"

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
