/*
 * Builds the download panel as a tree of UI objects and hands the parts to the DownloadPanel
 * component, which gets pointers to what it has to show, hide or fill. The whole tree starts
 * inactive, and the internet warning and the retry button are inactive within it as well. A tap on
 * retry goes back to the panel through its BtnRetry.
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

namespace {

constexpr engine::Color kInk{0.1f, 0.08f, 0.05f, 1};

// The words on one of the panel's pictures, over the whole of it; taps go through to it.
void Caption(engine::SceneBuilder& b, const char* name, engine::GameObject* picture, const char* text, float size, engine::Color colour) {
  auto* label = b.Object(name, picture).Fill().Add<engine::Text>();
  label->text = text;
  label->fontSize = size;
  label->color = colour;
}

}  // namespace

DownloadPanel* BuildDownloadPanel(engine::SceneBuilder& b, engine::GameObject* canvas) {
  // A dark sheet at 0.8 opacity over the whole canvas, so the screen behind shows through dimly.
  auto root = b.Object("downloadPanel", canvas).Fill().Active(false).With<Image>(Tinted({0, 0, 0, 0.8f}));
  auto* panel = root.Add<DownloadPanel>();
  panel->imgNewChapter = b.Object("imgNewChapter", root).Box({0, 500}, {800, 200}).With<Image>(Tinted({1, 0.8f, 0.2f, 1})).object();
  Caption(b, "txtNewChapter", panel->imgNewChapter.get(), "NEW CHAPTER", 64, kInk);
  auto bar = b.Object("progressBarParent", root).Box({0, 0}, {800, 60}).With<Image>(Tinted({0.2f, 0.2f, 0.2f, 1}));
  panel->progressBarParent = bar.object();
  // Both the fill and the rate text cover the bar; the text is made second, so that it comes after
  // the fill among the bar's children.
  panel->imgProgressBar = b.Object("imgProgressBar", bar).Fill().Add<Image>();
  panel->imgProgressBar->color = {0.3f, 0.9f, 0.3f, 1};
  panel->txtProgressRate = b.Object("txtProgressRate", bar).Fill().Add<engine::Text>();
  panel->imgPleaseWait = b.Object("imgPleaseWait", root).Box({0, -200}, {600, 120}).With<Image>(Tinted({1, 1, 1, 1})).object();
  Caption(b, "txtPleaseWait", panel->imgPleaseWait.get(), "PLEASE WAIT", 48, kInk);
  // Takes the same place as the "please wait" picture, so the two are meant to be shown in turn;
  // this one starts hidden.
  panel->imgCheckInternet =
      b.Object("imgCheckInternet", root).Box({0, -200}, {800, 140}).Active(false).With<Image>(Tinted({0.72f, 0.14f, 0.14f, 1})).object();
  Caption(b, "txtCheckInternet", panel->imgCheckInternet.get(), "CHECK YOUR INTERNET CONNECTION", 44, {1, 1, 1, 1});
  auto retry = b.Object("btnRetry", root).Box({0, -450}, {400, 140}).Active(false).With<Image>(Tinted({0.12f, 0.36f, 0.78f, 1}));
  Caption(b, "txtRetry", retry.object(), "RETRY", 52, {1, 1, 1, 1});
  // The listener holds a plain pointer to the panel, which works because the button sits beneath
  // the panel's own object.
  retry.Add<engine::Button>()->AddListener([panel] { panel->BtnRetry(); });
  panel->btnRetry = retry.object();
  return panel;
}

}  // namespace app
