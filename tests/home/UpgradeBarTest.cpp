// The home's upgrade bar on the real game scene, tapped through the input path: the three faces of
// an object button at and around the price, the spare buttons, the map button at 199 and 200, the
// adverts of both buttons (the tick before the advert, none on the map button), a redraw before
// the tap handler returns, and the stale money face after a purchase elsewhere.
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/Endpoint.h"
#include "home/HomeFixture.h"

namespace {

using testing_support::HomeTest;

// Notes, for every advert show asked for, its source and the ticks given by the time it starts.
class AdvertStarts : public Tandem::Endpoint {
 public:
  struct Start {
    std::string source;
    int ticks;
  };
  // The vector is borrowed: the test fixture owns it and reads it after the taps, while the
  // endpoint itself is shared with Analytics.
  explicit AdvertStarts(std::vector<Start>* starts) : starts_(starts) {}
  Tandem::EndpointType GetLoggerType() override { return Tandem::EndpointType::Bigquery; }
  void Init() override {}
  void Save() override {}
  // An advert start is the one event noted, and only when it has a string ad_source. The tick
  // count is read inside this call, as the event is logged, so a tick given later would not be in
  // it; that is how a test can tell which came first.
  void LogStandardEvent(Tandem::StandardEventType type, const Tandem::EventParams& p) override {
    if (type != Tandem::StandardEventType::AdStarting) return;
    if (const auto* source = p.Find("ad_source"))
      if (const auto* text = source->get_if<std::string>()) starts_->push_back({*text, LightTick::Given()});
  }
  void LogCustomEvent(const std::string&, const Tandem::EventParams&) override {}
  void Update(float) override {}

 private:
  std::vector<Start>* starts_;
};

// Adds adverts and the notes of their starts to the home fixture. A test may start the home more
// than once: each start gives a new home with its own balance and stored progress, so the parts of
// a test do not lean on each other.
class UpgradeBarTest : public HomeTest {
 protected:
  // The test-advert network behind the advert manager, with adverts ready (watched or not).
  void StartWithAdverts(int money, bool watched, const std::function<void(engine::Runtime&)>& before = {}) {
    UseAdverts();
    SetAdverts(true, watched);
    StartHome(money, before);
    // Set again once the home is up, so the taps meet these values whatever the start did with
    // them.
    SetAdverts(true, watched);
    Tandem::Analytics::AddEndpoint(std::make_shared<AdvertStarts>(&starts));
  }
  // Map 0 with every object at its last look: the map button waits.
  static void MapZeroDone(engine::Runtime& rt) {
    // A stored value is the index of the look an object has reached, counted from 0, and no key
    // means no look yet. These are the last indexes, so the three objects have two, one and three
    // looks.
    rt.prefs.SetInt("metaMapObjectParent00", 1);
    rt.prefs.SetInt("metaMapObjectParent01", 0);
    rt.prefs.SetInt("metaMapObjectParent02", 2);
  }
  // Counts the trace lines that begin with the prefix: rfind from position 0 can match only at the
  // start of a line, and each match adds 1. A prefix that ends at the dot, such as
  // "BtnMetaUpgrade.", covers every event traced under that name.
  int Raised(const std::string& prefix) const {
    int n = 0;
    for (const auto& line : trace) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<AdvertStarts::Start> starts;
};

TEST_F(UpgradeBarTest, TheMoneyFaceShowsAtExactlyThePriceAndTheAdvertFaceOneBelow) {
  // An equal balance is enough: 10 pays the first object's price of 10, while the 9 of the second
  // start turns the same button to its advert.
  StartHome(10);
  OpenHome();
  EXPECT_EQ(Face(0), "money");
  EXPECT_EQ(TextOf("btnMetaUpgrades0/objHasEnoughMoney/txtObjectName"), "A");
  EXPECT_EQ(TextOf("btnMetaUpgrades0/objHasEnoughMoney/txtObjectPrice"), "10");
  EXPECT_EQ(SpriteOf("btnMetaUpgrades0/objHasEnoughMoney/imgObject"), "AIcon");
  EXPECT_EQ(Face(1), "advert") << "30 is above 10";
  EXPECT_EQ(TextOf("btnMetaUpgrades1/objWatchReward/txtObjectRewardName"), "B");
  EXPECT_EQ(SpriteOf("btnMetaUpgrades1/objWatchReward/imgObjectReward"), "BIcon");

  StartHome(9);
  OpenHome();
  EXPECT_EQ(Face(0), "advert");
  EXPECT_EQ(TextOf("btnMetaUpgrades0/objWatchReward/txtObjectRewardName"), "A");
}

TEST_F(UpgradeBarTest, SpareButtonsHideAndAMapWithMoreObjectsShowsThem) {
  StartHome(1000);
  OpenHome();
  EXPECT_EQ(Face(2), "money");
  EXPECT_EQ(Face(3), "hidden") << "map 0 has three objects for four buttons";
  // metaMapLevel is the index of the current map. Map 2 has a single object, so the first button
  // stays and the other three hide.
  StartHome(1000, [](engine::Runtime& rt) { rt.prefs.SetInt("metaMapLevel", 2); });
  OpenHome();
  EXPECT_EQ(Face(0), "money");
  for (int i : {1, 2, 3}) EXPECT_EQ(Face(i), "hidden") << i;
}

TEST_F(UpgradeBarTest, AFinishedObjectShowsItsMaxPictureWithNoNameAndATapOnlyTicks) {
  StartHome(1000, [](engine::Runtime& rt) { rt.prefs.SetInt("metaMapObjectParent00", 1); });
  OpenHome();
  EXPECT_EQ(Face(0), "max");
  EXPECT_EQ(SpriteOf("btnMetaUpgrades0/objMax/imgObjectMax"), "AMax");
  EXPECT_EQ(TextOf("btnMetaUpgrades0/objMax/txtObjectMaxName"), "");
  // Cleared after the home has opened, so what Raised counts comes from the tap alone.
  trace.clear();
  const int ticks = LightTick::Given();
  Upgrade(0);
  EXPECT_EQ(LightTick::Given(), ticks + 1);
  EXPECT_EQ(Raised("BtnMetaUpgrade."), 0);
  EXPECT_EQ(Stored("metaMapObjectParent00"), 1);
  EXPECT_EQ(Money().money, 1000);
}

TEST_F(UpgradeBarTest, PayingRedrawsEveryButtonWithTheNewBalanceBeforeTheTapReturns) {
  // The next looks cost 10, 30 and 40. Buying the third leaves 50 - 40 = 10, which still pays for
  // the first but not for the second, nor for the third object's following look at 50.
  StartHome(50);
  OpenHome();
  EXPECT_EQ(Face(0), "money");
  EXPECT_EQ(Face(1), "money");
  EXPECT_EQ(Face(2), "money");
  Upgrade(2);  // no frame runs between the tap and the checks
  EXPECT_EQ(Money().money, 10);
  EXPECT_EQ(Face(0), "money") << "10 for 10";
  EXPECT_EQ(Face(1), "advert") << "30 for 10";
  EXPECT_EQ(Face(2), "advert") << "the next look, 50, for 10";
  EXPECT_EQ(TextOf("btnMetaUpgrades2/objWatchReward/txtObjectRewardName"), "C");
}

TEST_F(UpgradeBarTest, TheMapButtonAsksForTheAdvertAt199AndPays200At200) {
  // 199 is one short of the map's price of 200, so the button offers the advert. It is tapped
  // twice: first with an advert that is not watched, then with one that is.
  StartWithAdverts(199, false, &UpgradeBarTest::MapZeroDone);
  OpenHome();
  EXPECT_TRUE(Active("objBtnUpgradeMap"));
  EXPECT_FALSE(Active("objObjectUpgradeButtons"));
  EXPECT_EQ(SpriteOf("objBtnUpgradeMap"), "mapAdvert");
  trace.clear();
  const int ticks = LightTick::Given();
  Press("objBtnUpgradeMap");
  Run(0.1);
  EXPECT_EQ(advertSources, std::vector<std::string>{"UpgradeMapButton"});
  EXPECT_EQ(Raised("BtnUpgradeMap."), 0) << "an advert not watched changes nothing";
  EXPECT_FALSE(HasKey("metaMapLevel"));
  SetAdverts(true, true);
  Press("objBtnUpgradeMap");
  // The upgrade waits for the advert to end, so the game has to run on after the tap before the
  // event can be in the trace.
  ASSERT_TRUE(RunUntil([this] { return Saw("BtnUpgradeMap.OnUpgradeMapButtonPressed()"); }, 1)) << "no upgrade after the advert";
  EXPECT_EQ(Count("BtnUpgradeMap.OnUpgradeMapButtonPressed()"), 1);
  EXPECT_EQ(Raised("BtnUpgradeMap.OnUpgradedMapWithMoney"), 0) << "the advert pays";
  EXPECT_EQ(Stored("metaMapLevel"), 1);
  EXPECT_EQ(Money().money, 199);
  // The count was taken before the first of the two taps, so this covers both.
  EXPECT_EQ(LightTick::Given(), ticks) << "the map button gives no tick";

  StartHome(200, &UpgradeBarTest::MapZeroDone);
  OpenHome();
  EXPECT_EQ(SpriteOf("objBtnUpgradeMap"), "mapMoney");
  const int before = LightTick::Given();
  // Paying needs no frame: the balance and the new map index are checked straight after the tap.
  Press("objBtnUpgradeMap");
  EXPECT_EQ(Money().money, 0) << "paying leaves the balance lower by 200";
  EXPECT_EQ(Stored("metaMapLevel"), 1);
  EXPECT_EQ(LightTick::Given(), before);
}

TEST_F(UpgradeBarTest, TheAdvertFaceTicksBeforeTheAdvertAndRaisesTheObjectOnlyWhenWatched) {
  // With a balance of 0 none of the three objects can be paid for, so their buttons all offer the
  // advert.
  StartWithAdverts(0, true);
  OpenHome();
  ASSERT_EQ(Face(1), "advert");
  trace.clear();
  const int ticks = LightTick::Given();
  Upgrade(1);
  EXPECT_EQ(LightTick::Given(), ticks + 1) << "at once";
  ASSERT_TRUE(RunUntil([this] { return Saw("BtnMetaUpgrade.OnUpgradeMetaObjectButtonPressed(1)"); }, 1)) << "no upgrade";
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].source, "UpgradeButton");
  EXPECT_EQ(starts[0].ticks, ticks + 1) << "the tick came before the advert started";
  EXPECT_EQ(Count("BtnMetaUpgrade.OnUpgradeMetaObjectButtonPressed(1)"), 1);
  EXPECT_EQ(Raised("BtnMetaUpgrade.OnUpgradedWithMoney"), 0) << "nothing is paid";
  EXPECT_EQ(Stored("metaMapObjectParent01"), 0);
  EXPECT_EQ(Money().money, 0);
  EXPECT_EQ(LightTick::Given(), ticks + 1) << "one tick";

  SetAdverts(true, false);
  Upgrade(0);
  Run(0.5);
  EXPECT_FALSE(HasKey("metaMapObjectParent00")) << "an advert not watched changes nothing";

  // No advert is ready now, so the watched flag plays no part. The tick still comes, because the
  // tap gives it and not the advert.
  SetAdverts(false, true);
  const std::size_t asked = advertSources.size();
  const int before = LightTick::Given();
  Upgrade(0);
  Run(0.5);
  EXPECT_EQ(advertSources.size(), asked) << "no advert ready: nothing shown, nothing happens";
  EXPECT_EQ(LightTick::Given(), before + 1);
  EXPECT_FALSE(HasKey("metaMapObjectParent00"));
}

// A purchase elsewhere lowers the balance without a publication, so the money face is stale.
TEST_F(UpgradeBarTest, AStaleMoneyFaceTestsTheBalanceAtTheTapAndOnlyTicksWhenShort) {
  // 40 is exactly the third object's price, so its button shows money. Taking 30 leaves 10 behind
  // a face drawn for 40; the tap compares the price with the 10 and stops after its tick.
  StartHome(40);
  OpenHome();
  ASSERT_EQ(Face(2), "money");
  Money().OnOpenSkinWithMoney(30);  // what a skin bought on the skins panel pays
  ASSERT_EQ(Money().money, 10);
  ASSERT_EQ(Face(2), "money") << "the face is stale";
  trace.clear();
  const int ticks = LightTick::Given();
  Upgrade(2);
  EXPECT_EQ(Raised("BtnMetaUpgrade."), 0);
  EXPECT_EQ(Money().money, 10) << "never below zero";
  EXPECT_FALSE(HasKey("metaMapObjectParent02"));
  EXPECT_EQ(LightTick::Given(), ticks + 1);

  // The map button keeps the same rule: 200 - 150 leaves 50, the picture still says mapMoney, and
  // the tap neither pays nor moves to the next map.
  StartHome(200, &UpgradeBarTest::MapZeroDone);
  OpenHome();
  ASSERT_EQ(SpriteOf("objBtnUpgradeMap"), "mapMoney");
  Money().OnOpenSkinWithMoney(150);
  trace.clear();
  Press("objBtnUpgradeMap");
  EXPECT_EQ(Raised("BtnUpgradeMap."), 0);
  EXPECT_EQ(Money().money, 50);
  EXPECT_FALSE(HasKey("metaMapLevel"));
}

TEST_F(UpgradeBarTest, EveryMapDoneHidesTheWholeBar) {
  // Maps run from 0 to 2, so a stored 3 is one past the last. Neither an object nor a map is left
  // to upgrade, and both parts of the bar hide.
  StartHome(1000, [](engine::Runtime& rt) { rt.prefs.SetInt("metaMapLevel", 3); });
  OpenHome();
  EXPECT_FALSE(Active("objObjectUpgradeButtons"));
  EXPECT_FALSE(Active("objBtnUpgradeMap"));
  EXPECT_TRUE(Active("btnBackToMenu"));
}

}  // namespace
