/*
 * Builds the home in two halves and joins them through one MetaPlaceManager. BuildHomePlace makes
 * the world side: the maps with their objects and looks, the camera and the figures, under a root
 * that starts inactive. BuildHomeControls then makes the UI side under panels and buttons the
 * UIManager already holds. Both copy sprites out of HomeContent as they go, so what
 * LoadHomePictures changes in it counts only if that runs first. Positions in the lists carry
 * meaning: a button hands on its index, and a figure takes the skin of the same index.
 */
#include "app/scene/HomeBuilder.h"

#include <memory>
#include <string>

#include "app/config/BuiltInPictures.h"
#include "app/config/ScreenIcons.h"
#include "app/scene/SkinsBuilder.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/SkinnedMesh.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "home/BtnMetaUpgrade.h"
#include "home/BtnUpgradeMap.h"
#include "home/HomeContent.h"
#include "home/HomeMark.h"
#include "home/MetaMap.h"
#include "home/MetaMapObject.h"
#include "home/MetaMapObjectParent.h"
#include "home/MetaPlaceManager.h"
#include "home/MetaPlaceUpgradeButtons.h"
#include "home/SuccessHomeMark.h"
#include "ui/UIManager.h"
#include "ui/UpgradeBurst.h"

namespace app {

namespace {

using engine::SceneBuilder;

// The bar's grid in the home panel, clear of the back button below it.
constexpr int kColumns = 3;
// Three columns take 3 * 320 + 2 * 20 = 1000 of the 1040 width, and two rows take 2 * (260 + 20) =
// 560, the full height. A seventh button would fall below the bar.
constexpr engine::Vec2 kBarSize{1040, 560}, kBarPlace{0, 560}, kButtonSize{320, 260};
// The hero model stands 330 units tall; on the map he stands about as tall as a bed is long.
constexpr float kFigureScale = 0.6f;
// A map's ground stands behind its objects (which stand at z = 0), its picture grown so the home
// camera's view of the map shows nothing else.
constexpr float kGroundScale = 2.7f;
constexpr engine::Vec3 kGroundPlace{0, -420, 300};

// Makes a copy with shared ownership, so the scene's sprite does not depend on how long the
// content lives.
engine::SpriteRef SpriteOf(const engine::Sprite& sprite) { return std::make_shared<engine::Sprite>(sprite); }

// A flat card of `width` x `height` about the object's place, weighted whole to one bone (the
// object that wears it), its corners at the corners of a picture.
engine::SkinnedMeshRenderer* Card(engine::GameObject& object, const std::string& name, float width, float height, engine::Color color) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = name;
  const float w = width / 2, h = height / 2;
  // Corners run bottom left, bottom right, top right, top left. The uv list keeps the same order;
  // changing one without the other would turn or mirror the picture.
  mesh->vertices = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Two triangles share the diagonal from corner 0 to corner 2 and wind the same way, so the whole
  // card faces one side.
  mesh->triangles = {0, 1, 2, 0, 2, 3};
  // One weight for each of the four vertices. The bone name here and the bone set on the renderer
  // are single entries that belong together.
  mesh->boneWeights.assign(4, engine::BoneWeight{});
  mesh->boneNames = {name};
  mesh->color = color;
  auto* renderer = object.AddComponent<engine::SkinnedMeshRenderer>();
  renderer->sharedMesh = std::move(mesh);
  renderer->bones = {object.ref()};
  renderer->rootBone = object.ref();
  return renderer;
}

// Builds one map object with all its looks stacked at the same place, all inactive, so nothing of
// it shows until a look is switched on. The looks are added in the content's order, each with its
// own price.
MetaMapObjectParent* BuildObject(SceneBuilder& b, engine::GameObject* map, std::size_t index, const HomeContent::Object& content) {
  auto o = b.Object(SceneBuilder::Indexed("metaMapObjectParents", index), map).Element();
  o.object()->transform.localPosition = content.position;
  auto* object = o.Add<MetaMapObjectParent>();
  object->objectIcon = SpriteOf(content.icon);
  object->objectMaxIcon = SpriteOf(content.maxIcon);
  object->objectName = content.name;
  for (std::size_t k = 0; k < content.looks.size(); ++k) {
    auto look = b.Object(SceneBuilder::Indexed("metaMapObjects", k), o).Active(false);
    look.With<MetaMapObject>([&](MetaMapObject& m) { m.needForUpgrade = content.looks[k].price; });
    const engine::Sprite& picture = content.looks[k].picture;
    // The card is as large as the picture in pixels, one unit to a pixel. Mesh names count from 1,
    // while the look's index k counts from 0.
    Card(*look.object(), content.name + " " + std::to_string(k + 1), static_cast<float>(picture.width), static_cast<float>(picture.height),
         picture.color)
        ->picture = SpriteOf(picture);
    object->metaMapObjects.emplace_back(look.object()->GetComponent<MetaMapObject>());
  }
  return object;
}

// The map's ground, first in the map so its objects draw over it: its picture grown to fill the
// home camera's view behind them.
void BuildGround(SceneBuilder& b, engine::GameObject* map, const engine::Sprite& ground) {
  auto o = b.Object("metaMapGround", map);
  o.object()->transform.localPosition = kGroundPlace;
  // The card grows with the picture: one 400 wide gives a ground 400 * 2.7 = 1080 wide.
  Card(*o.object(), ground.name, static_cast<float>(ground.width) * kGroundScale, static_cast<float>(ground.height) * kGroundScale,
       ground.color)
      ->picture = SpriteOf(ground);
}

// One face of an object button: a coloured card with a picture, a name and, for money, a price.
struct Face {
  // Plain pointers into the scene, used just to pass the parts from BuildFace to the button's
  // fields.
  engine::GameObject* root;
  engine::Image* picture;
  engine::Text* name;
};
Face BuildFace(SceneBuilder& b, engine::GameObject* button, const char* face, const char* picture, const char* name,
               engine::Color color) {
  // Faces lie over one another on the same button and start hidden, so the button has to switch on
  // the one that applies.
  auto root = b.Object(face, button).Fill().Active(false).With<engine::Image>(Tinted(color));
  // Neither the card nor its picture takes taps, so they reach the button underneath.
  root.object()->GetComponent<engine::Image>()->raycastTarget = false;
  auto* image = Picture(b, picture, root, {{0.5f, 0.5f}, {0, 15}, {110, 110}}, engine::Color{});
  image->raycastTarget = false;
  engine::Text* label = Label(b, name, root, {{0.5f, 0}, {0, 45}, {300, 60}}, "", 36);
  label->color = colors::InkOn(color);
  return {root.object(), image, label};
}

// An object button's centre in the bar, which is kBarPlace in the home's panel.
engine::Vec2 ButtonInBar(std::size_t index) {
  // Fills the bar row by row from the top left, measured from the bar's centre. Index 0 gives x =
  // (0 - 1) * 340 = -340 and y = 280 - 140 = 140; index 4 is column 1, row 1, so x = 0 and y = 140
  // - 280 = -140.
  const int column = static_cast<int>(index) % kColumns, row = static_cast<int>(index) / kColumns;
  return {(static_cast<float>(column) - (kColumns - 1) / 2.0f) * (kButtonSize.x + 20),
          kBarSize.y / 2 - (kButtonSize.y / 2 + 10) - static_cast<float>(row) * (kButtonSize.y + 20)};
}

// Builds one button with its three faces: pay with money, watch an advert, and finished. The
// component gets the root, picture and name of each, and the money face alone has a price.
BtnMetaUpgrade* BuildObjectButton(SceneBuilder& b, engine::GameObject* bar, std::size_t index, const ScreenIcons& icons) {
  const engine::Vec2 at = ButtonInBar(index);
  auto o = Placed(b, SceneBuilder::Indexed("btnMetaUpgrades", index), bar, {{0.5f, 0.5f}, at, kButtonSize})
               .Element()
               .With<engine::Image>(Tinted(colors::kCard));
  auto* button = o.Add<BtnMetaUpgrade>();
  const int argument = static_cast<int>(index);
  // The listener keeps a Ref and not a plain pointer, so a tap after the component is gone does
  // nothing.
  engine::Ref<BtnMetaUpgrade> ref = button;
  o.Add<engine::Button>()->AddListener([ref, argument] {
    if (BtnMetaUpgrade* target = ref.get()) target->BtnUpgradeMetaObject(argument);
  });
  Face money = BuildFace(b, o, "objHasEnoughMoney", "imgObject", "txtObjectName", colors::kPlay);
  button->objHasEnoughMoney = money.root;
  button->imgObject = money.picture;
  button->txtObjectName = money.name;
  // Above the picture, clear of it, so the price reads on the face's own colour.
  button->txtObjectPrice = Label(b, "txtObjectPrice", money.root, {{0.5f, 1}, {18, -27}, {220, 44}}, "", 36);
  Icon(b, "imgObjectPriceCoin", money.root, {{0.5f, 1}, {-70, -27}, {40, 40}}, icons.coin);
  Face advert = BuildFace(b, o, "objWatchReward", "imgObjectReward", "txtObjectRewardName", colors::kAdvert);
  button->objWatchReward = advert.root;
  Icon(b, "imgObjectRewardMark", advert.root, {{0.5f, 1}, {0, -30}, {48, 48}}, icons.advert);
  button->imgObjectReward = advert.picture;
  button->txtObjectRewardName = advert.name;
  Face finished = BuildFace(b, o, "objMax", "imgObjectMax", "txtObjectMaxName", colors::kQuiet);
  button->objMax = finished.root;
  button->imgObjectMax = finished.picture;
  button->txtObjectMaxName = finished.name;
  return button;
}

// Builds the bar from back to front: the object buttons, the map button, then the burst. Both
// kinds of button hang under the same root, so they share its coordinates.
MetaPlaceUpgradeButtons* BuildBar(SceneBuilder& b, engine::GameObject* panel, const HomeContent& home, const ScreenIcons& icons) {
  auto root = b.Object("metaPlaceUpgradeButtons", panel).Fill();
  auto* bar = root.Add<MetaPlaceUpgradeButtons>();
  auto holder = Placed(b, "objObjectUpgradeButtons", root, {{0.5f, 0}, kBarPlace, kBarSize});
  bar->objObjectUpgradeButtons = holder.object();
  // The list's order is the buttons' index order, the same index that places a button and that its
  // tap hands on.
  for (int i = 0; i < home.buttons; ++i) bar->btnMetaUpgrades.emplace_back(BuildObjectButton(b, holder, static_cast<std::size_t>(i), icons));

  // Centred on the same spot as the object buttons' holder, so it starts inactive to keep from
  // covering them.
  auto map = Placed(b, "objBtnUpgradeMap", root, {{0.5f, 0}, kBarPlace, {700, 300}}).Active(false);
  auto* image = map.Add<engine::Image>();
  auto* mapButton = map.Add<BtnUpgradeMap>();
  mapButton->upgradeWithMoney = SpriteOf(home.upgradeWithMoney);
  mapButton->upgradeWithAd = SpriteOf(home.upgradeWithAd);
  mapButton->image = image;
  map.Add<engine::Button>()->AddListener(Calls(mapButton, &BtnUpgradeMap::BtnMapUpgrade));
  bar->objBtnUpgradeMap = mapButton;

  // Last, so the celebration of an upgrade is drawn over the buttons.
  auto burst = Placed(b, "objUpgradeBurst", root, {{0.5f, 0}, kBarPlace, {0, 0}});
  auto* celebration = burst.Add<UpgradeBurst>();
  // ButtonInBar counts from the bar's centre, so the bar's place is added to get panel
  // coordinates: the first button is at (0, 560) + (-340, 140) = (-340, 700). Using the same
  // function as the buttons keeps the burst on them if the grid changes.
  for (int i = 0; i < home.buttons; ++i) celebration->buttonCentres.push_back(kBarPlace + ButtonInBar(static_cast<std::size_t>(i)));
  celebration->mapCentre = kBarPlace;
  // Ten pieces made once and kept hidden, coins at even indices and lit stars at odd ones, five of
  // each.
  for (std::size_t i = 0; i < 10; ++i) {
    engine::Image* piece = Icon(b, SceneBuilder::Indexed("imgUpgradeBurst", i), burst, {{0.5f, 0.5f}, {0, 0}, {64, 64}},
                                i % 2 == 0 ? icons.coin : icons.starLit);
    piece->gameObject().SetActive(false);
    celebration->pieces.emplace_back(piece);
  }
  return bar;
}

// A badge, a dot in the top right corner of a button; taps go through to the button.
engine::GameObject* Badge(SceneBuilder& b, const char* name, engine::GameObject* parent, const ScreenIcons& icons) {
  auto* badge = Icon(b, name, parent, {{1, 1}, {-24, -24}, {48, 48}}, icons.badge);
  // Hidden at first; the mark component that receives the badge holds it for showing later.
  badge->gameObject().SetActive(false);
  return &badge->gameObject();
}

}  // namespace

// Changes home in place. Call it before the builders, which copy the sprites and size the cards
// from the pictures' width and height.
void LoadHomePictures(const std::filesystem::path& assetsDir, HomeContent& home) {
  TakeBuiltInPictures(assetsDir / home.picturesFile, "the home's pictures", home);
}

// Returns the manager with the world side filled in; its button bar and home panel stay unset
// until BuildHomeControls.
MetaPlaceManager* BuildHomePlace(SceneBuilder& b, const HomeContent& home, const SkinCatalogue& skins,
                                 const engine::ContentBundle& skinModels) {
  // The place, its camera, the maps and the figures are each inactive on their own, so switching
  // on the place alone shows none of them.
  auto place = b.Object("metaPlace").Active(false);
  auto camera = b.Object("metaMapCam", place).Active(false);
  camera.With<engine::Camera>();
  std::vector<engine::Ref<MetaMap>> maps;
  for (std::size_t m = 0; m < home.maps.size(); ++m) {
    auto map = b.Object(SceneBuilder::Indexed("metaMaps", m), place).Element().Active(false);
    auto* component = map.Add<MetaMap>();
    // A map whose ground picture has no name gets no ground. When there is one it is built before
    // the objects, as the draw order needs.
    if (const engine::Sprite& ground = home.maps[m].ground; !ground.name.empty()) BuildGround(b, map, ground);
    for (std::size_t i = 0; i < home.maps[m].objects.size(); ++i)
      component->metaMapObjectParents.emplace_back(BuildObject(b, map, i, home.maps[m].objects[i]));
    maps.emplace_back(component);
  }
  std::vector<engine::Ref<engine::GameObject>> figures;
  for (std::size_t s = 0; s < home.figures.size(); ++s) {
    auto figure = b.Object(SceneBuilder::Indexed("metaDrifterSkins", s), place).Active(false);
    figure.object()->transform.localPosition = {0, -120, 0};
    // A figure beyond the end of the skin catalogue stays an empty object. It is still added to
    // the list, so later figures keep their index.
    if (s < skins.skins.size()) PlaceSkinModel(*figure.object(), skins, skinModels, s, kFigureScale);
    figures.emplace_back(figure.object());
  }
  // Stands outside metaPlace, so that the manager is not inactive along with the place it looks
  // after.
  auto* manager = b.Object("metaPlaceManager").Add<MetaPlaceManager>();
  manager->metaPlace = place.object();
  manager->metaMaps = std::move(maps);
  manager->metaMapCam = camera.object();
  manager->camLocations = home.camLocations;
  manager->metaDrifterSkins = std::move(figures);
  return manager;
}

// Needs the manager from BuildHomePlace, and the UIManager's panelHome, btnHome and
// btnMenuSuccessPanel already built, since the new objects are hung under them.
void BuildHomeControls(SceneBuilder& b, MetaPlaceManager& manager, UIManager& ui, const HomeContent& home, const ScreenIcons& icons) {
  manager.metaPlaceUpgradeButtons = BuildBar(b, ui.panelHome.get(), home, icons);
  manager.homePanel = ui.panelHome;
  // The mark component lives on an object of its own, apart from the home button; just its badge
  // is a child of that button.
  b.Object("homeMark").With<HomeMark>([&](HomeMark& mark) { mark.homeMarkImage = Badge(b, "homeMarkImage", &ui.btnHome->gameObject(), icons); });
  // Here the component itself sits under the success panel's menu button, filling it, and the
  // badge hangs under the component's object, so both follow that button's active state.
  auto success = b.Object("successHomeMark", &ui.btnMenuSuccessPanel->gameObject()).Fill();
  success.With<SuccessHomeMark>([&](SuccessHomeMark& mark) { mark.homeMarkImage = Badge(b, "successHomeMarkImage", success, icons); });
}

}  // namespace app
