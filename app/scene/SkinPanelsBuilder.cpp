#include "app/scene/SkinPanelsBuilder.h"

#include <algorithm>
#include <memory>

#include "app/config/ScreenIcons.h"
#include "app/scene/SkinsBuilder.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "core/Box.h"
#include "economy/ButtonSkinChange.h"
#include "economy/NewSkinPreview.h"
#include "economy/PanelNewSkinUnlock.h"
#include "economy/PanelSkins.h"
#include "economy/SkinManager.h"
#include "economy/SkinModels.h"
#include "economy/SkinPreview.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

namespace app {

namespace {

constexpr int kColumns = 3;
// The buttons' share of the panel, in screen units from its bottom: above the close button and the
// menu's start button under the overlay (whose place stays the backdrop's), under the preview's
// stage, which hangs from under the title (kStageCentre, from the top), so the two never meet on a
// phone of the smallest safe area the screen is laid out for.
constexpr float kGridBottom = 420, kGridTop = 940, kGridWidth = 1000;
constexpr float kStageCentre = -620;
constexpr float kPreviewScale = 1.5f, kNewSkinScale = 1.8f;
constexpr engine::Color kGridPlate{0.05f, 0.06f, 0.09f, 1};
constexpr engine::Color kHighlight{1, 0.85f, 0.2f, 1}, kBar{0.08f, 0.09f, 0.12f, 0.9f}, kBox{0.6f, 0.38f, 0.2f, 1},
    kLid{0.75f, 0.2f, 0.25f, 1};

// A picture or label of a button that leaves the tap to the button.
engine::Image* Look(engine::SceneBuilder& b, const char* name, engine::GameObject* parent, const Place& place, engine::Color color) {
  engine::Image* image = Picture(b, name, parent, place, color);
  image->raycastTarget = false;
  return image;
}

void BuildButton(engine::SceneBuilder& b, engine::GameObject* panel, PanelSkins& shop, std::size_t i, const SkinCatalogue& catalogue,
                 const engine::ContentBundle& models, const ScreenIcons& icons) {
  const std::size_t count = catalogue.skins.size();
  const std::size_t rows = (count + kColumns - 1) / kColumns;
  const float cellHeight = std::min(340.0f, (kGridTop - kGridBottom) / static_cast<float>(rows) - 20);
  const float cellWidth = std::min(300.0f, kGridWidth / kColumns - 30);
  const float x = (static_cast<float>(i % kColumns) - (kColumns - 1) / 2.0f) * (kGridWidth / kColumns);
  const float y = kGridTop - (static_cast<float>(i / kColumns) + 0.5f) * (kGridTop - kGridBottom) / static_cast<float>(rows);
  auto o = Placed(b, engine::SceneBuilder::Indexed("buttonSkinChanges", i), panel, {{0.5f, 0}, {x, y}, {cellWidth, cellHeight}})
               .Element()
               .With<engine::Image>(Tinted(colors::kCard));
  auto* button = o.Add<ButtonSkinChange>();
  o.Add<engine::Button>()->AddListener(Calls(button, &ButtonSkinChange::BtnSkinChange));
  const SkinButtonTerms& terms = catalogue.buttons[i];
  button->needsLevelToOpen = terms.needsLevelToOpen;
  button->neededLevelToOpen = terms.neededLevelToOpen;
  button->needsMoneyToOpen = terms.needsMoneyToOpen;
  button->price = terms.price;
  button->buttonId = static_cast<std::int32_t>(i);

  engine::Image* highlight = Look(b, "yellowBackground", o, {{0.5f, 0.5f}, {0, 0}, {cellWidth - 12, cellHeight - 12}}, kHighlight);
  highlight->gameObject().SetActive(i == 0);
  button->yellowBackground = &highlight->gameObject();
  // The skin's picture above the bar, in its own proportions as far as the cell allows.
  engine::SpriteRef sprite = models.FindSprite(SkinModels::PictureName(catalogue.skins[i]));
  const float aspect = sprite && sprite->height > 0 ? static_cast<float>(sprite->width) / static_cast<float>(sprite->height) : 1.0f;
  const float pictureHeight = std::min(cellHeight - 100, (cellWidth - 40) / aspect);
  engine::Image* picture = Look(b, "imgSkinpreview", o, {{0.5f, 0.5f}, {0, 45}, {pictureHeight * aspect, pictureHeight}}, {1, 1, 1, 1});
  picture->sprite = sprite;
  button->imgSkinpreview = picture;

  engine::Image* bar = Look(b, "buttonBar", o, {{0.5f, 0}, {0, 45}, {cellWidth - 20, 80}}, kBar);
  bar->gameObject().SetActive(i != 0);
  button->buttonBar = &bar->gameObject();
  engine::GameObject* price = Placed(b, "priceParent", &bar->gameObject(), {{0.5f, 0.5f}, {0, 0}, {cellWidth - 20, 80}}).Active(false);
  button->priceParent = price;
  Icon(b, "imgPriceCoin", price, {{0, 0.5f}, {45, 0}, {48, 48}}, icons.coin);
  button->txtPrice = Label(b, "txtPrice", price, {{0.5f, 0.5f}, {20, 0}, {cellWidth - 100, 70}}, std::to_string(terms.price), 44);
  engine::GameObject* advert = Placed(b, "watchAdParent", &bar->gameObject(), {{0.5f, 0.5f}, {0, 0}, {cellWidth - 20, 80}}).Active(false);
  button->watchAdParent = advert;
  Look(b, "imgWatchAd", advert, {{0.5f, 0.5f}, {0, 0}, {cellWidth - 40, 64}}, colors::kAdvert);
  Icon(b, "imgWatchAdMark", advert, {{0, 0.5f}, {46, 0}, {48, 48}}, icons.advert);
  Label(b, "txtWatchAd", advert, {{0.5f, 0.5f}, {30, 0}, {cellWidth - 110, 64}}, "WATCH AD", 32)->color = colors::kInk;
  engine::GameObject* locked = Placed(b, "lockedLevelParent", &bar->gameObject(), {{0.5f, 0.5f}, {0, 0}, {cellWidth - 20, 80}}).Active(false);
  button->lockedLevelParent = locked;
  Icon(b, "imgNeededLevelLock", locked, {{0, 0.5f}, {45, 0}, {48, 48}}, icons.lock);
  button->txtNeededLevel = Label(b, "txtNeededLevel", locked, {{0.5f, 0.5f}, {20, 0}, {cellWidth - 100, 70}},
                                 "LVL " + std::to_string(terms.neededLevelToOpen), 44);
  shop.buttonSkinChanges.emplace_back(button);
}

void BuildShop(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const SkinCatalogue& catalogue,
               const engine::ContentBundle& models, const ScreenIcons& icons) {
  auto skins = Overlay(b, "panelSkins", safeArea);
  // Darker than other overlays: its title sits where the menu's level numbers do, which must not
  // read beside it.
  skins.object()->GetComponent<engine::Image>()->color.a = 0.9f;
  auto* shop = skins.Add<PanelSkins>();
  ui.panelSkins = shop;
  Edged(Label(b, "txtSkins", skins, {{0.5f, 1}, {0, -260}, {900, 160}}, "SKINS", 90));
  // One label for the money on the shop: the screen writes it on opening, the shop on every spend.
  ui.txtCurrencySkins = AmountBox(b, "objSkinsCurrency", "txtCurrencySkins", skins, {{0, 1}, {180, -80}, {320, 130}}, icons.coin, "0");
  shop->txtCurrentMoneyAmount = ui.txtCurrencySkins;

  // The worn skin, drawn over a stage of its own above the buttons.
  Look(b, "imgSkinStage", skins, {{0.5f, 1}, {0, kStageCentre}, {640, 520}}, colors::kCard);
  auto previewHolder = Placed(b, "skinPreview", skins, {{0.5f, 1}, {0, kStageCentre}, {640, 520}}).Element();
  auto* preview = previewHolder.Add<SkinPreview>();
  preview->skins = PlaceSkinModels(*previewHolder.object(), catalogue, models, kPreviewScale);

  // The buttons stand on a plate of their own, so the dimmed menu's words do not show in pieces
  // through the gaps between them.
  Look(b, "imgSkinGrid", skins, {{0.5f, 0}, {0, (kGridTop + kGridBottom) / 2}, {kGridWidth, kGridTop - kGridBottom}}, kGridPlate);
  for (std::size_t i = 0; i < catalogue.skins.size(); ++i) BuildButton(b, skins, *shop, i, catalogue, models, icons);
  ButtonAt(b, "btnCloseSkinPanel", skins, {{0.5f, 0}, {0, 110}, {500, 160}}, colors::kQuiet, "CLOSE",
           Calls(&ui, &UIManager::BtnCloseSkinPanel));
}

// The lid springs off and the box swells, once per opening: the player restarts on every activation.
std::shared_ptr<const engine::TimelineAsset> BoxOpening() {
  // Keys are time and value pairs; an empty path means the box itself and "imgBoxLid" its child,
  // so that name must match the child built below. The lid rests at 150, its built position, until
  // 0.6 s, rises to 420 and tilts to -35 degrees by 1.1 s, then fades out by 1.5 s.
  auto t = std::make_shared<engine::TimelineAsset>();
  t->duration = PanelNewSkinUnlock::kBoxOpeningSeconds;
  t->curves.push_back({"", "localScale", {{0, 1}, {0.6, 1.15}, {0.9, 0.95}, {1.5, 1.1}}});
  t->curves.push_back({"imgBoxLid", "anchoredPosition.y", {{0, 150}, {0.6, 150}, {1.1, 420}}});
  t->curves.push_back({"imgBoxLid", "localEulerAngles.z", {{0, 0}, {0.6, 0}, {1.1, -35}}});
  t->curves.push_back({"imgBoxLid", "color.a", {{0, 1}, {1.1, 1}, {1.5, 0}}});
  return t;
}

void BuildNewSkinPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const SkinCatalogue& catalogue,
                       const engine::ContentBundle& models, const ScreenIcons& icons) {
  auto newSkin = Overlay(b, "panelNewSkinUnlock", safeArea);
  auto* panel = newSkin.Add<PanelNewSkinUnlock>();
  // Darker than other overlays: it opens over the success panel, whose title sits where its own does.
  newSkin.object()->GetComponent<engine::Image>()->color.a = 0.9f;
  ui.panelNewSkinUnlock = panel;
  Edged(Label(b, "txtNewSkin", newSkin, {{0.5f, 1}, {0, -260}, {900, 160}}, "NEW SKIN", 90));

  auto drifter = Placed(b, "drifterObj", newSkin, {{0.5f, 0.5f}, {0, 200}, {640, 760}});
  panel->drifterObj = drifter.object();
  auto previewHolder = Placed(b, "newSkinPreview", drifter, {{0.5f, 0.5f}, {0, 0}, {640, 760}}).Element();
  auto* preview = previewHolder.Add<NewSkinPreview>();
  preview->skins = PlaceSkinModels(*previewHolder.object(), catalogue, models, kNewSkinScale);
  for (auto& model : preview->skins) model->SetActive(false);  // shown once a gift names its skin
  if (SkinManager* manager = b.world().FindObjectOfType<SkinManager>()) manager->newSkinPreview = preview;

  auto box = Placed(b, "box", newSkin, {{0.5f, 0.5f}, {0, 150}, {420, 320}}).With<engine::Image>(Tinted(kBox));
  box.object()->GetComponent<engine::Image>()->raycastTarget = false;
  panel->box = box.Add<Box>();
  auto* opening = box.Add<engine::TimelinePlayer>();
  opening->asset = BoxOpening();
  opening->playOnAwake = true;
  Look(b, "imgBoxLid", box, {{0.5f, 0.5f}, {0, 150}, {460, 90}}, kLid);
  box.Active(false);

  engine::Button* get = ButtonAt(b, "btnGetNewSkin", newSkin, {{0.5f, 0}, {0, 300}, {720, 200}}, colors::kAdvert, "GET IT",
                                 Calls(panel, &PanelNewSkinUnlock::BtnGetNewSkin));
  MarkAdvert(b, &get->gameObject(), icons.advert);
  ButtonAt(b, "btnLoseIt", newSkin, {{0.5f, 0}, {0, 110}, {500, 160}}, colors::kQuiet, "LOSE IT", Calls(panel, &PanelNewSkinUnlock::BtnLoseIt));
}

}  // namespace

void BuildSkinPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const SkinCatalogue& catalogue,
                     const engine::ContentBundle& models, const ScreenIcons& icons) {
  BuildShop(b, safeArea, ui, catalogue, models, icons);
  BuildNewSkinPanel(b, safeArea, ui, catalogue, models, icons);
}

}  // namespace app
