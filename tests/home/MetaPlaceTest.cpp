// The home manager on the real game scene: what a fresh install shows, how upgrades are stored and
// shown, map completion and the last map, the camera per map, a restart, stored values beyond the
// content, the figure in the worn skin, and the bar joined and left through the manager.
#include <algorithm>

#include "engine/assets/SkinnedMesh.h"
#include "engine/render/SceneView.h"
#include "engine/scene/Camera.h"
#include "home/BtnMetaUpgrade.h"
#include "home/BtnUpgradeMap.h"
#include "home/HomeFixture.h"

namespace {

using testing_support::HomeTest;

// Reads the scene through object names, so the checks follow what is switched on in the scene and
// not what the manager believes. The loops below run to three because the test content has three
// maps and three skins' figures, with the index written at the end of each object's name.
class MetaPlaceTest : public HomeTest {
 protected:
  // Dereferences the lookup unchecked, so the scene must hold the camera object and its component
  // before this is called.
  engine::Camera& Camera() const { return *Object("metaMapCam")->GetComponent<engine::Camera>(); }
  // Compares exactly, with no tolerance, against the configured place. The index goes straight
  // into the location list, so a caller checking a stored map beyond the content passes the map it
  // falls back to, not the stored number.
  void ExpectCameraAt(std::size_t map) const {
    const auto& want = config.home.camLocations[map];
    EXPECT_EQ(Camera().localPosition(), want.pos) << "camera position of map " << map;
    EXPECT_EQ(Camera().localEulerAngles(), want.rot) << "camera rotation of map " << map;
  }
  // Element m answers for map m. The flag read is the object's own, so map 0 counts as shown even
  // while the menu has metaPlace switched off.
  std::vector<bool> MapsShown() const {
    std::vector<bool> shown;
    for (int m = 0; m < 3; ++m) shown.push_back(Object("metaMaps" + std::to_string(m))->activeSelf());
    return shown;
  }
  // Element s answers for skin s, with the same own-flag reading as MapsShown. Comparing the whole
  // vector also proves that the other figures are off.
  std::vector<bool> FiguresShown() const {
    std::vector<bool> shown;
    for (int s = 0; s < 3; ++s) shown.push_back(Object("metaDrifterSkins" + std::to_string(s))->activeSelf());
    return shown;
  }
  // Every object of map 0 to its last look, by taps on the home panel.
  void CompleteMapZero() {
    // Two looks, one look and three looks cost 10+20, 30 and 40+50+60, so the six taps need 210
    // money. With less, some buttons would show the advert face and the taps would no longer pay.
    Upgrade(0, 2);
    Upgrade(1, 1);
    Upgrade(2, 3);
  }
};

// Nothing built is the absence of a key, not a stored 0, because 0 already means the first look.
// Reading the home must therefore not write defaults, which the HasKey checks hold to.
TEST_F(MetaPlaceTest, AFreshInstallShowsMapZeroWithNothingBuiltAndStoresNothing) {
  StartHome();
  EXPECT_EQ(MapsShown(), (std::vector<bool>{true, false, false}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LookShown(0, i), -1) << "object " << i;
  // Before the first frame, and again when the menu opened.
  ASSERT_EQ(publications.size(), 2u);
  // Both publications must carry the same prices: opening the menu repeats the state and does not
  // advance it.
  for (const auto& p : publications) {
    EXPECT_EQ(p.prices, (std::vector<int>{10, 30, 40})) << "each record offers the object's first look";
    EXPECT_FALSE(p.areAllMax);
  }
  EXPECT_FALSE(Object("metaMapCam")->activeSelf());
  EXPECT_FALSE(Object("metaPlace")->activeSelf()) << "the menu hides the place";
  EXPECT_FALSE(HasKey(MetaPlaceManager::kMapKey));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(HasKey(MetaPlaceManager::ObjectKey(0, i)));
  EXPECT_EQ(FiguresShown(), (std::vector<bool>{true, false, false})) << "the starting skin's figure";
  EXPECT_FALSE(Home().areAllMapsMax);
}

// Place and camera are switched together in both directions, so each is checked after opening and
// again after leaving.
TEST_F(MetaPlaceTest, TheHomePanelShowsThePlaceAndItsCameraAndTheMenuHidesThemAndRepublishes) {
  StartHome();
  OpenHome();
  EXPECT_TRUE(Active("metaPlace"));
  EXPECT_TRUE(Active("metaMapCam"));
  ExpectCameraAt(0);
  // Counted after the home panel is open, so the difference below belongs to the return to the
  // menu alone.
  const std::size_t before = publications.size();
  BackToMenu();
  EXPECT_FALSE(Object("metaPlace")->activeSelf());
  EXPECT_FALSE(Object("metaMapCam")->activeSelf());
  EXPECT_EQ(publications.size(), before + 1) << "the menu's opening refreshes the bar and the marks";
}

// The stored number is the index of the look now shown, so the first purchase stores 0 and the
// second 1. Each purchase moves exactly one look on.
TEST_F(MetaPlaceTest, TwoUpgradesOfObjectTwoWriteZeroThenOneAndShowItsFirstThenSecondLook) {
  StartHome(1000);
  OpenHome();
  // Drops the lines of the start, so that the order checked below comes from these two taps.
  trace.clear();
  Upgrade(2);
  EXPECT_EQ(Stored(MetaPlaceManager::ObjectKey(0, 2)), 0);
  EXPECT_EQ(LookShown(0, 2), 0);
  Upgrade(2);
  // The name is written out here, while the check above builds it with ObjectKey. Together they
  // pin the format, map index then object index, so 02 is object 2 of map 0. Progress stored under
  // another name would not be found again.
  EXPECT_EQ(Stored("metaMapObjectParent02"), 1);
  EXPECT_EQ(LookShown(0, 2), 1);
  EXPECT_LT(First("pref metaMapObjectParent02=0"), First("pref metaMapObjectParent02=1"));
  EXPECT_EQ(LookShown(0, 0), -1) << "the other objects are independent";
  EXPECT_EQ(Money().money, 1000 - 40 - 50);
  // A published price is that of the next look. Object 2 has paid 40 and 50, so it now offers 60,
  // while objects 0 and 1 still offer their first looks.
  EXPECT_EQ(Last().prices, (std::vector<int>{10, 30, 60}));
}

// What a renderer is handed for the home's looks: each shown look a card carrying its picture, at
// the picture's size, in the place the camera sees.
TEST_F(MetaPlaceTest, AnUpgradeShowsTheNextLooksPictureInTheDrawList) {
  StartHome(1000);
  OpenHome();
  // Builds a new draw list on each call and keeps the pictures of map objects in drawing order.
  // Objects that are switched off give no item, so a look that wrongly stayed visible would appear
  // as an extra name.
  const auto pictures = [this] {
    std::vector<std::string> shown;
    for (const engine::DrawItem& item : engine::SceneView(world()).Build().items)
      if (const auto* mesh = std::get_if<engine::MeshDraw>(&item.content); mesh && item.object->name().rfind("metaMapObjects", 0) == 0) {
        EXPECT_TRUE(mesh->picture) << item.object->Path() << " shows no picture";
        // The expectation above does not end the test, so a mesh without a picture has to be
        // skipped before its name is read.
        if (!mesh->picture) continue;
        shown.push_back(mesh->picture->name);
        // Each corner needs its own texture coordinate, or the picture could not be laid over the
        // card.
        EXPECT_EQ(mesh->mesh->uv.size(), mesh->mesh->vertices.size()) << mesh->picture->name;
        float width = 0;
        // Takes the card as centred on x = 0, so twice the rightmost corner is its width: a corner
        // at 32 means 64 across.
        for (const engine::Vec3& v : mesh->mesh->vertices) width = std::max(width, 2 * v.x);
        EXPECT_EQ(width, static_cast<float>(mesh->picture->width)) << mesh->picture->name << " drawn at its own size";
      }
    return shown;
  };
  EXPECT_EQ(pictures(), std::vector<std::string>{}) << "nothing built yet";
  Upgrade(2);
  EXPECT_EQ(pictures(), std::vector<std::string>{"C1"});
  Upgrade(2);
  Upgrade(0);
  // Object 2 was bought first, yet A1 leads: the drawing order does not follow the order of
  // purchase. C1 is gone because C2 took its place.
  EXPECT_EQ(pictures(), (std::vector<std::string>{"A1", "C2"})) << "the current look of each object, the others not";
}

// A map's ground is drawn behind its objects, grown past its picture's size to fill the view, and
// goes with its map.
TEST_F(MetaPlaceTest, AMapsGroundIsDrawnBehindItsObjectsAndOnlyWithItsMap) {
  // Has to be set before StartHome, since the scene is built from the config. The 300 is the
  // picture's width, which the growth check below compares against.
  config.home.maps[0].ground = {"yard", 300, 500, "", {}};
  StartHome(1000);
  OpenHome();
  Upgrade(0);
  // Unlike the helper of the test before, this keeps every mesh with a picture whatever its object
  // is called, so the ground and the looks land in one list whose order can be compared.
  const auto drawn = [this] {
    std::vector<std::string> names;
    for (const engine::DrawItem& item : engine::SceneView(world()).Build().items)
      if (const auto* mesh = std::get_if<engine::MeshDraw>(&item.content); mesh && mesh->picture) {
        names.push_back(mesh->picture->name);
        if (mesh->picture->name != "yard") continue;
        float width = 0;
        for (const engine::Vec3& v : mesh->mesh->vertices) width = std::max(width, 2 * v.x);
        // Strictly greater, because a width of exactly 300 would mean the ground was drawn at its
        // picture's size and not grown.
        EXPECT_GT(width, 300.0f) << "grown past its picture";
      }
    return names;
  };
  std::vector<std::string> names = drawn();
  // Must stop the test on failure, since front() on an empty vector is undefined.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "yard") << "drawn first, so behind the objects";
  EXPECT_NE(std::find(names.begin(), names.end(), "A1"), names.end());
  // Switches the map objects by hand, without buying anything, so the check covers only the tie
  // between a ground and its map's object.
  Object("metaMaps0")->SetActive(false);
  Object("metaMaps1")->SetActive(true);
  names = drawn();
  EXPECT_EQ(std::find(names.begin(), names.end(), "yard"), names.end()) << "map 1 has no ground of its own";
}

// 40 for a price of 40 must be enough, so the comparison includes equality. The order matters
// because the publication redraws the bar: the money has to be gone and the new look stored by
// then, or the buttons would show the old state.
TEST_F(MetaPlaceTest, BuyingAtExactlyThePricePaysRaisesStoresPublishesThenTicks) {
  StartHome(40);
  OpenHome();
  trace.clear();
  // Given() is a running total, so the checks compare it with the value from before the tap.
  const int ticks = LightTick::Given();
  const std::size_t published = publications.size();
  Upgrade(2);
  const std::size_t pay = First("BtnMetaUpgrade.OnUpgradedWithMoney(40)");
  const std::size_t paid = First("CurrencyManager.OnMoneyAmountUpdated(0)");
  const std::size_t raise = First("BtnMetaUpgrade.OnUpgradeMetaObjectButtonPressed(2)");
  const std::size_t key = First("pref metaMapObjectParent02=0");
  // Starts at the end of the trace, so a publication that never came leaves it there and the
  // ASSERT below fails. The search goes by prefix because the traced line carries arguments.
  std::size_t publish = trace.size();
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].rfind("MetaPlaceManager.OnMetaPlaceUpdated(", 0) == 0) publish = std::min(publish, i);
  EXPECT_LT(pay, paid);
  EXPECT_LT(paid, raise);
  EXPECT_LT(raise, key);
  EXPECT_LT(key, publish);
  ASSERT_LT(publish, trace.size());
  ASSERT_EQ(publications.size(), published + 1);
  EXPECT_EQ(Last().money, 0) << "published with the new balance";
  // Each publication notes the tick total at its moment. A total still equal to the one before the
  // tap shows that the tick had not yet been given.
  EXPECT_EQ(Last().ticks, ticks) << "the tick comes after the publication";
  EXPECT_EQ(LightTick::Given(), ticks + 1) << "one tick";
  EXPECT_EQ(Stored("money"), 0);
}

TEST_F(MetaPlaceTest, CompletingAMapPublishesFinishedRecordsWithAreAllMaxAndTheLastMapDoesNot) {
  StartHome(2000);
  OpenHome();
  // The publications of the start and of opening the panel are left out by counting from here.
  const std::size_t before = publications.size();
  CompleteMapZero();
  // One publication for each of the six taps. Stops here on another count, since the loop below
  // relies on the last entry being the one that completes the map.
  ASSERT_EQ(publications.size(), before + 6);
  // The bound i + 1 leaves out the last publication, the only one of the six that may report the
  // map complete.
  for (std::size_t i = before; i + 1 < publications.size(); ++i) EXPECT_FALSE(publications[i].areAllMax) << i;
  // A price of -1 marks an object with no next look.
  EXPECT_EQ(Last().prices, (std::vector<int>{-1, -1, -1}));
  EXPECT_TRUE(Last().areAllMax);
  EXPECT_TRUE(Home().CheckForMapUpdate());

  // The last map: everything built is not "complete", since no map follows.
  Press("objBtnUpgradeMap");
  // Map 1 needs one tap on object 0 and two on object 1. The start's 2000 less 210 for map 0 and
  // 200 for the map upgrade leaves 1590, so money is not what limits these taps.
  Upgrade(0);
  Upgrade(1, 2);
  EXPECT_EQ(Stored(MetaPlaceManager::kMapKey), 1);
  Press("objBtnUpgradeMap");
  EXPECT_EQ(Stored(MetaPlaceManager::kMapKey), 2);
  // Map 2 holds one object with a single look, so this one tap finishes the content. With
  // areAllMax still false the map button stays hidden, and the stored map cannot move past 2 by a
  // tap.
  Upgrade(0);
  EXPECT_EQ(Last().prices, (std::vector<int>{-1}));
  EXPECT_FALSE(Last().areAllMax);
  EXPECT_FALSE(Home().areAllMapsMax) << "the last map stays, done";
  EXPECT_EQ(Face(0), "max");
  EXPECT_FALSE(Active("objBtnUpgradeMap"));
}

// The new map reads its own keys, which do not exist yet, so it starts bare whatever was built on
// map 0. The price list shrinks to map 1's two objects.
TEST_F(MetaPlaceTest, AMapUpgradeStoresTheMapMovesTheCameraAndShowsTheNewMapBare) {
  StartHome(1000);
  OpenHome();
  ExpectCameraAt(0);
  CompleteMapZero();
  trace.clear();
  Press("objBtnUpgradeMap");
  // The payment comes before the upgrade is raised, as with the object buttons.
  EXPECT_LT(First("BtnUpgradeMap.OnUpgradedMapWithMoney(200)"), First("BtnUpgradeMap.OnUpgradeMapButtonPressed()"));
  EXPECT_EQ(Stored(MetaPlaceManager::kMapKey), 1);
  EXPECT_EQ(MapsShown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(LookShown(1, 0), -1);
  EXPECT_EQ(LookShown(1, 1), -1);
  ExpectCameraAt(1);
  EXPECT_TRUE(Active("metaMapCam"));
  EXPECT_EQ(Last().prices, (std::vector<int>{100, 150}));
  EXPECT_FALSE(Last().areAllMax);
  // Keys of the map left stay in the store.
  EXPECT_EQ(Stored("metaMapObjectParent02"), 2);
}

// Restarts twice: once in the middle of map 0, then just after moving to map 1. Between them they
// cover the stored looks, the stored map and the balance.
TEST_F(MetaPlaceTest, ARestartRestoresTheMapEveryLookAndTheCamera) {
  StartHome(1000);
  OpenHome();
  Upgrade(0);
  Upgrade(2, 2);
  Restart();
  EXPECT_EQ(LookShown(0, 0), 0);
  EXPECT_EQ(LookShown(0, 1), -1);
  EXPECT_EQ(LookShown(0, 2), 1);
  ASSERT_FALSE(publications.empty());
  // Prices follow from the stored looks: object 0 at look 0 offers its second for 20, object 1 has
  // nothing and offers 30, and object 2 at look 1 offers 60.
  EXPECT_EQ(publications.front().prices, (std::vector<int>{20, 30, 60})) << "published before the first frame";
  EXPECT_EQ(Money().money, 1000 - 10 - 40 - 50);

  OpenHome();
  // The three taps finish map 0 for 20+30+60, which takes 900 down to 790 and leaves enough for
  // the map's 200.
  Upgrade(0);
  Upgrade(1);
  Upgrade(2);
  Press("objBtnUpgradeMap");
  Restart();
  EXPECT_EQ(MapsShown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(publications.front().prices, (std::vector<int>{100, 150}));
  OpenHome();
  ExpectCameraAt(1);
}

// Values the content does not hold now read as every map done, as the last look, or as nothing;
// none of them is written back.
TEST_F(MetaPlaceTest, StoredValuesBeyondTheContentReadBoundsSafelyAndAreNotCorrected) {
  // The expected reading of one damaged or outdated store. The camera field is a valid index even
  // where the stored map is not: 7 and 3 both fall back to the last location, 2, and -4 to 0.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    std::vector<bool> mapsShown;
    std::vector<int> prices;  // of the last publication; empty: none
    std::size_t camera;
  } cases[] = {
      {"map beyond the last", {{"metaMapLevel", 7}}, {false, false, false}, {}, 2},
      {"every map done", {{"metaMapLevel", 3}}, {false, false, false}, {}, 2},
      {"map below zero", {{"metaMapLevel", -4}}, {true, false, false}, {10, 30, 40}, 0},
      {"look beyond the last", {{"metaMapObjectParent02", 9}}, {true, false, false}, {10, 30, -1}, 0},
      {"look below none", {{"metaMapObjectParent00", -6}}, {true, false, false}, {10, 30, 40}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values go in before the manager loads, as if an earlier run had left them.
    StartHome(1000, [&](engine::Runtime& rt) {
      for (auto& [key, value] : c.stored) rt.prefs.SetInt(key, value);
    });
    OpenHome();
    EXPECT_EQ(MapsShown(), c.mapsShown);
    // With every map done there is no object to describe, so the manager raises
    // OnUpdatedAllObjects in place of a publication, and both parts of the bar hide.
    if (c.prices.empty()) {
      EXPECT_TRUE(publications.empty());
      EXPECT_TRUE(Home().areAllMapsMax);
      EXPECT_TRUE(Saw("MetaPlaceManager.OnUpdatedAllObjects()"));
      EXPECT_FALSE(Active("objObjectUpgradeButtons"));
      EXPECT_FALSE(Active("objBtnUpgradeMap"));
    } else {
      ASSERT_FALSE(publications.empty());
      EXPECT_EQ(Last().prices, c.prices);
    }
    ExpectCameraAt(c.camera);
    BackToMenu();
    // Checked after start, home panel and menu have all run, so a write by any of them would show.
    // A stored 9 is read as the last look but must still be 9.
    for (auto& [key, value] : c.stored) EXPECT_EQ(Stored(key), value) << key;
  }
  // The object stored beyond its last look shows its last one.
  StartHome(0, [](engine::Runtime& rt) { rt.prefs.SetInt("metaMapObjectParent02", 9); });
  // Object 2 has looks 0 to 2, so 9 is held to 2.
  EXPECT_EQ(LookShown(0, 2), 2);
}

TEST_F(MetaPlaceTest, ChangingTheWornSkinSwapsTheHomeFigureAtOnce) {
  StartHome();
  ASSERT_TRUE(SkinManager::instance);
  // Each figure is a ready-made copy of its skin's model.
  for (int s = 0; s < 3; ++s) {
    // Figures 1 and 2 are hidden at this point and must still carry their model and its renderers,
    // because a change of skin only switches figures on and off.
    engine::GameObject* figure = Object("metaDrifterSkins" + std::to_string(s));
    ASSERT_EQ(figure->childCount(), 1u) << s;
    EXPECT_EQ(figure->child(0)->name(), "skins" + std::to_string(s));
    EXPECT_FALSE(figure->child(0)->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true).empty()) << s;
  }
  // The event carries no skin, so the new value must be in place before it is raised. No frame is
  // stepped before the check: the swap happens inside Raise.
  SkinManager::instance->currentOpenedSkin = 2;
  SkinManager::OnNewSkinSelected.Raise();
  EXPECT_EQ(FiguresShown(), (std::vector<bool>{false, false, true}));
  SkinManager::instance->currentOpenedSkin = 1;
  SkinManager::OnNewSkinSelected.Raise();
  EXPECT_EQ(FiguresShown(), (std::vector<bool>{false, true, false}));
}

// The figure and the first faces come from the first frame, not from creation: whatever the skin
// and money managers hold by then (their loaded values) is what the home shows.
TEST_F(MetaPlaceTest, TheFirstFrameReadsTheWornSkinAndTheBalance) {
  // Starts by hand instead of through StartHome, because the test has to change the managers
  // between building the scene and the first frame.
  world().Clear();
  // Ends the old runtime before the new one is made. A plain assignment would create the new one
  // while the old one still lived.
  runtime.reset();
  runtime = MakeGameRuntime();
  // Skin 1 worn, as the skin manager stores it; set on the manager too for as long as it loads nothing.
  runtime->prefs.SetInt("SkinStatus0", 1);
  runtime->prefs.SetInt("SkinStatus1", 2);
  app::BuildGameScene(world(), config);
  ASSERT_TRUE(SkinManager::instance);
  SkinManager::instance->currentOpenedSkin = 1;
  Money().money = 30;
  // The values above were set after the scene was built, so faces and figure read at creation
  // would miss them and fail the checks below.
  Step();
  EXPECT_EQ(FiguresShown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Face(0), "money");
  EXPECT_EQ(Face(1), "money") << "30 for 30";
  EXPECT_EQ(Face(2), "advert");
}

// Raises the events directly, since the buttons would not offer these cases. The listener has to
// check the index itself.
TEST_F(MetaPlaceTest, UpgradeRaisesThatNameNoObjectOrComeAfterTheLastMapChangeNothing) {
  StartHome(0, [](engine::Runtime& rt) { rt.prefs.SetInt("metaMapLevel", 3); });
  trace.clear();
  BtnMetaUpgrade::OnUpgradeMetaObjectButtonPressed.Raise(0);
  BtnUpgradeMap::OnUpgradeMapButtonPressed.Raise();
  EXPECT_EQ(Stored(MetaPlaceManager::kMapKey), 3);
  // This would be the key of object 0 on a map 3, which the content does not have.
  EXPECT_FALSE(HasKey("metaMapObjectParent30"));

  StartHome();
  trace.clear();
  // Below the range, one past the last of three objects, and far beyond.
  for (int index : {-1, 3, 1000}) BtnMetaUpgrade::OnUpgradeMetaObjectButtonPressed.Raise(index);
  EXPECT_EQ(publications.size(), 2u) << "no publication";
  // Lines starting with "pref " are writes to the store, so not one may follow the raises.
  for (const auto& line : trace) EXPECT_NE(line.rfind("pref ", 0), 0u) << line;
}

TEST_F(MetaPlaceTest, TheBarListensThroughTheManagerAndLeavesWithIt) {
  StartHome();
  // Others may listen to this event too, so the number is kept and only its drop by one is checked
  // at the end.
  const std::size_t updated = MetaPlaceManager::OnMetaPlaceUpdated.ListenerCount();
  EXPECT_EQ(MetaPlaceManager::OnUpdatedAllObjects.ListenerCount(), 1u) << "the bar, joined by the manager";
  // A bar that joined on its own opening would not be listening yet. The manager has to join it,
  // and so has to remove it again too.
  EXPECT_FALSE(Object("panelHome")->activeSelf()) << "though its panel never opened";
  world().Destroy(Object("metaPlaceManager"));
  // Lets a frame pass so that the destruction is carried out before the listeners are counted.
  Step();
  EXPECT_EQ(MetaPlaceManager::OnUpdatedAllObjects.ListenerCount(), 0u);
  EXPECT_EQ(MetaPlaceManager::OnMetaPlaceUpdated.ListenerCount(), updated - 1);
}

}  // namespace
