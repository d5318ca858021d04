/*
 * Builds the download panel's object tree and hands each part the panel drives to its
 * DownloadPanel component. The root starts inactive, so nothing shows until it is activated, and
 * the retry button calls back into the same component through a captured raw pointer, which the
 * panel must outlive.
 */
#include "app/scene/DownloadPanelBuilder.h"

#include "app/scene/Tinted.h"
#include "content/DownloadPanel.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace app {

using engine::Image;

DownloadPanel* BuildDownloadPanel(engine::SceneBuilder& b, engine::GameObject* canvas) {
  auto root = b.Object("downloadPanel", canvas).Fill().Active(false).With<Image>(Tinted({0, 0, 0, 0.8f}));
  auto* panel = root.Add<DownloadPanel>();
  panel->imgNewChapter = b.Object("imgNewChapter", root).Box({0, 500}, {800, 200}).With<Image>(Tinted({1, 0.8f, 0.2f, 1})).object();
  auto bar = b.Object("progressBarParent", root).Box({0, 0}, {800, 60}).With<Image>(Tinted({0.2f, 0.2f, 0.2f, 1}));
  panel->progressBarParent = bar.object();
  panel->imgProgressBar = b.Object("imgProgressBar", bar).Fill().Add<Image>();
  panel->imgProgressBar->color = {0.3f, 0.9f, 0.3f, 1};
  panel->txtProgressRate = b.Object("txtProgressRate", bar).Fill().Add<engine::Text>();
  panel->imgPleaseWait = b.Object("imgPleaseWait", root).Box({0, -200}, {600, 120}).With<Image>(Tinted({1, 1, 1, 1})).object();
  // Shares its place and size with imgPleaseWait, so it starts inactive; with both active the two
  // pictures would cover each other.
  panel->imgCheckInternet =
      b.Object("imgCheckInternet", root).Box({0, -200}, {600, 120}).Active(false).With<Image>(Tinted({1, 0.3f, 0.3f, 1})).object();
  auto retry = b.Object("btnRetry", root).Box({0, -450}, {400, 140}).Active(false).With<Image>(Tinted({0.2f, 0.6f, 1, 1}));
  retry.Add<engine::Button>()->AddListener([panel] { panel->BtnRetry(); });
  panel->btnRetry = retry.object();
  return panel;
}

}  // namespace app
