/*
 * Switches the overlay between its waiting, progress and failed looks, and passes a retry press on
 * to AssetBundleManager.
 */
#include "content/DownloadPanel.h"

#include <cmath>

#include "content/AssetBundleManager.h"

namespace {
// An unset reference is skipped, so a panel may lack some of its parts.
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

void DownloadPanel::OpenPanel(int level) {
  // Level 10 hides this image, level 11 shows it.
  Show(imgNewChapter, level > 10);
  Show(progressBarParent, false);
  UpdateProgressBarValues(0);
  gameObject().SetActive(true);
}

void DownloadPanel::ClosePanel() {
  UpdateProgressBarValues(0);
  gameObject().SetActive(false);
}

void DownloadPanel::ShowError() {
  UpdateProgressBarValues(0);
  Show(progressBarParent, false);
  Show(btnRetry, true);
  Show(imgPleaseWait, false);
  Show(imgCheckInternet, true);
}

void DownloadPanel::HideError() {
  UpdateProgressBarValues(0);
  Show(btnRetry, false);
  Show(imgPleaseWait, true);
  Show(imgCheckInternet, false);
}

void DownloadPanel::UpdateProgressBarValues(float progressAmount) {
  // A reset to 0 never reveals the bar; the first progress above zero does.
  if (progressAmount > 0 && progressBarParent && !progressBarParent->activeSelf()) progressBarParent->SetActive(true);
  if (imgProgressBar) imgProgressBar->SetFill(progressAmount);
  // Rounded down, so 0.999 reads 99% and 100% appears only at 1.
  if (txtProgressRate) txtProgressRate->text = std::to_string(static_cast<int>(std::floor(progressAmount * 100))) + "%";
}

void DownloadPanel::BtnRetry() { AssetBundleManager::RetryDownload(); }
