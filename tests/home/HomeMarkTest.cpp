// The two home badges on the real game scene: the menu's follows every publication from the
// scene's start; the success panel's wakes with its panel and follows the publications after that.
#include "home/HomeFixture.h"
#include "home/MetaMapObject.h"

namespace {

using testing_support::HomeTest;

class HomeMarkTest : public HomeTest {
 protected:
  bool MenuBadge() const { return Object("homeMarkImage")->activeSelf(); }
  bool SuccessBadge() const { return Object("successHomeMarkImage")->activeSelf(); }
  void PassLevel() {
    StartLevel();
    Answer(1);
    ASSERT_TRUE(RunUntil([this] { return Active("panelSuccess"); }, 3)) << "no success panel";
  }
  // Back on the menu once the transition's black screen has opened again.
  void ReachMenu() {
    ASSERT_TRUE(RunUntil([this] { return Active("panelMenu"); }, 3)) << "no menu";
    Run(1);
  }
};

TEST_F(HomeMarkTest, TheMenuBadgeShowsOnlyWhileAnObjectUpgradeIsAffordable) {
  struct Case {
    int money;
    bool mapZeroDone;
    bool shown;
  } cases[] = {
      {0, false, false}, {9, false, false}, {10, false, true}, {1000, false, true},
      {1000, true, false},  // the map button waits: no badge, though 200 is affordable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("money " + std::to_string(c.money) + (c.mapZeroDone ? ", map 0 done" : ""));
    StartHome(c.money, [&](engine::Runtime& rt) {
      if (!c.mapZeroDone) return;
      rt.prefs.SetInt("metaMapObjectParent00", 1);
      rt.prefs.SetInt("metaMapObjectParent01", 0);
      rt.prefs.SetInt("metaMapObjectParent02", 2);
    });
    EXPECT_EQ(MenuBadge(), c.shown);
    EXPECT_TRUE(Active("btnHome"));
  }
}

// The home never publishes a next look with areAllMax, but the rule holds for any records.
TEST_F(HomeMarkTest, RecordsMarkedCompleteShowNoBadgeWhateverTheyOffer) {
  StartHome(1000);
  ASSERT_TRUE(MenuBadge());
  auto* look = Object("metaMaps0/metaMapObjectParents0/metaMapObjects0")->GetComponent<MetaMapObject>();
  MetaPlaceManager::OnMetaPlaceUpdated.Raise({{look, nullptr, nullptr, "A"}}, true);
  EXPECT_FALSE(MenuBadge());
  MetaPlaceManager::OnMetaPlaceUpdated.Raise({{look, nullptr, nullptr, "A"}}, false);
  EXPECT_TRUE(MenuBadge());
}

TEST_F(HomeMarkTest, TheMenuBadgeFollowsTheUpgradesAndTheMenusOpening) {
  StartHome(10);
  EXPECT_TRUE(MenuBadge());
  OpenHome();
  Upgrade(0);
  EXPECT_FALSE(MenuBadge()) << "nothing affordable with 0";
  BackToMenu();
  EXPECT_FALSE(MenuBadge());
}

TEST_F(HomeMarkTest, TheSuccessBadgeShowsTheMenusBadgeFromItsPanelsFirstOpening) {
  StartHome(1000);
  EXPECT_TRUE(MenuBadge());
  EXPECT_FALSE(SuccessBadge());
  const std::size_t listeners = MetaPlaceManager::OnMetaPlaceUpdated.ListenerCount();
  PassLevel();
  Run(2.1);  // the success panel's buttons, the badge's among them, show for the first time
  EXPECT_EQ(MetaPlaceManager::OnMetaPlaceUpdated.ListenerCount(), listeners + 1) << "joined on its first activation";
  EXPECT_TRUE(SuccessBadge()) << "no publication has reached it yet: it shows what the menu's shows";
  Press("btnMenuSuccessPanel");
  ReachMenu();
  EXPECT_TRUE(SuccessBadge()) << "the menu's publication reached it";
  PassLevel();
  Run(2.1);
  EXPECT_TRUE(Active("successHomeMarkImage"));
}

TEST_F(HomeMarkTest, TheSuccessBadgeHidesWhenNothingIsAffordable) {
  StartHome(10);
  PassLevel();
  Run(2.1);
  Press("btnMenuSuccessPanel");  // pays the level reward first
  ReachMenu();
  EXPECT_TRUE(SuccessBadge());
  OpenHome();
  // Spends the reward; no object of the small home has more than three looks, so a face that stays
  // "money" (a reward that buys everything) ends the loop and fails below rather than spinning.
  for (int i = 0; i < 3; ++i)
    for (int look = 0; look < 3 && Face(i) == "money"; ++look) Upgrade(i);
  ASSERT_EQ(Face(2), "advert") << "only the third object's next look is left, above the balance";
  EXPECT_FALSE(SuccessBadge());
  EXPECT_FALSE(MenuBadge());
}

}  // namespace
