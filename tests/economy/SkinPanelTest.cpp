// The skin shop and the new-skin panel on the real game scene, played by taps through the input
// path: the buttons' looks and offers from the shipped catalogue, buying, unlocking by advert,
// wearing an owned skin, the shop's events; the gift's box, taking and leaving the won skin.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "economy/AnimationSkinLoader.h"
#include "economy/PanelNewSkinUnlock.h"
#include "economy/PanelSkins.h"
#include "economy/SkinManager.h"
#include "economy/SkinModels.h"
#include "engine/assets/PngFile.h"
#include "engine/ui/Image.h"
#include "sdk/analytics/Analytics.h"
#include "support/RecordingEndpoint.h"
#include "tools/PackTool.h"
#include "tools/SpritePictures.h"
#include "ui/GameSceneFixture.h"

namespace {

using testing_support::GameSceneTest;
using testing_support::StageShape;
using Lines = std::vector<std::string>;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

constexpr engine::Color kWhite{1, 1, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1}, kBlack{0, 0, 0, 1};

class SkinPanelTest : public GameSceneTest {
 protected:
  std::shared_ptr<testing_support::RecordingEndpoint> endpoint;

  void SetUp() override { Levels(std::vector<std::vector<StageShape>>(31, {StageShape{1}})); }

  // A start on a fresh install with these preferences, then the shop opened from the menu.
  void OpenShop(const std::function<void(engine::Runtime&)>& before = {}) {
    StartGame([&](engine::Runtime& rt) {
      if (before) before(rt);
      endpoint = std::make_shared<testing_support::RecordingEndpoint>();
      Tandem::Analytics::AddEndpoint(endpoint);
    });
    Press("btnSkins");
  }
  std::string Button(int i) const { return "buttonSkinChanges" + std::to_string(i); }
  // What a button shows: "worn", "owned", "price 400", "advert", "LVL 8", with its picture's tint.
  std::string Look(int i) const {
    const std::string b = Button(i);
    if (!Active(b + "/buttonBar")) return Active(b + "/yellowBackground") ? "worn" : "owned";
    // The offers sit on the bar, so hiding the bar hides whichever one it shows.
    if (Active(b + "/buttonBar/priceParent")) return "price " + TextOf(b + "/buttonBar/priceParent/txtPrice");
    if (Active(b + "/buttonBar/watchAdParent")) return "advert";
    if (Active(b + "/buttonBar/lockedLevelParent")) return TextOf(b + "/buttonBar/lockedLevelParent/txtNeededLevel");
    return "?";
  }
  engine::Color Tint(int i) const { return Object(Button(i) + "/imgSkinpreview")->GetComponent<engine::Image>()->color; }
  int Status(int skin) const { return runtime->prefs.GetInt("SkinStatus" + std::to_string(skin), -1); }
  std::string WornPreview() const {
    std::string shown;
    for (int i = 0; i < 6; ++i)
      if (Active("skinPreview/skins" + std::to_string(i))) shown += std::to_string(i);
    return shown;
  }
  int Events(const std::string& name) const {
    int n = 0;
    for (auto& [event, p] : endpoint->custom) n += event == name;
    return n;
  }
  // The events that carry an advert's source, as "AdStarting OpenSkin", in order.
  Lines AdvertEvents() const {
    Lines out;
    for (const auto& [name, p] : endpoint->events)
      if (const auto* source = p.Find("ad_source"))
        if (const auto* text = source->get_if<std::string>()) out.push_back(name + " " + *text);
    return out;
  }
  std::vector<int> SkinChanges() const {
    std::vector<int> out;
    for (const auto& [name, p] : endpoint->custom)
      if (name == "SkinChange")
        if (const auto* v = p.Find("SkinIndex"))
          if (const auto* i = v->get_if<int>()) out.push_back(*i);
    return out;
  }
  // The trace from the first line that starts with `from`, keeping only lines that start with one of `prefixes`.
  Lines Only(std::initializer_list<std::string> prefixes) const {
    Lines out;
    for (const auto& line : trace)
      for (const auto& p : prefixes)
        if (line.starts_with(p)) {
          out.push_back(line);
          break;
        }
    return out;
  }
};

// Every way a rewarded advert can end on the test-advert network, and the events that carry its
// source: asked for, displayed, rewarded. Only a reward pays, also one that comes after the close
// (the game waits 1 s for it, and a later one still pays).
struct AdvertEnd {
  const char* policy;
  bool pays;
  std::vector<const char*> events;
};
const AdvertEnd kAdvertEnds[] = {
    {"watch", true, {"AdStarting", "AdStarted", "AdCompleted"}},
    {"late-reward 0.5", true, {"AdStarting", "AdStarted", "AdCompleted"}},  // while the game still waits
    {"late-reward 1.5", true, {"AdStarting", "AdStarted", "AdCompleted"}},  // after the game went on
    {"close-early", false, {"AdStarting", "AdStarted"}},
    {"fail", false, {"AdStarting"}},
    {"none", false, {}},
};
Lines WithSource(const AdvertEnd& end, const std::string& source) {
  Lines out;
  for (const char* e : end.events) out.push_back(std::string(e) + " " + source);
  return out;
}

// Level counter 0: the highest level reached is level 1. Skins 1 and 2 are gated at levels 8 and
// 20 and sold; skins 3, 4 and 5 are the prizes of levels 2-5, 21-28 and 41-48, never for sale.
// What the shop's two channels find when they are raised: the panel shown and its buttons built,
// before the event; still shown as it closes.
struct ShopWatcher {
  std::function<bool()> shown;
  const testing_support::RecordingEndpoint* endpoint = nullptr;
  std::vector<std::string> seen;
  void OnPanelSkinsOpen() {
    seen.push_back(std::string("open: shown ") + (shown() ? "yes" : "no") + ", events " + std::to_string(endpoint->custom.size()));
  }
  void OnPanelSkinsClose() { seen.push_back(std::string("close: shown ") + (shown() ? "yes" : "no")); }
};

using SkinShopOrderTest = GameSceneTest;

TEST_F(SkinShopOrderTest, TheShopIsBuiltAndShownBeforeItsOpeningIsToldAndToldBeforeItIsHidden) {
  Levels({{{1}}});
  auto endpoint = std::make_shared<testing_support::RecordingEndpoint>();
  StartGame([&](engine::Runtime&) { Tandem::Analytics::AddEndpoint(endpoint); });
  ShopWatcher watcher{[this] { return Active("panelSkins") && Active("buttonSkinChanges3/buttonBar/lockedLevelParent"); }, endpoint.get(), {}};
  PanelSkins::OnPanelSkinsOpen.Join<&ShopWatcher::OnPanelSkinsOpen>(&watcher);
  PanelSkins::OnPanelSkinsClose.Join<&ShopWatcher::OnPanelSkinsClose>(&watcher);
  const std::size_t before = endpoint->custom.size();
  Press("btnSkins");
  Press("btnCloseSkinPanel");
  PanelSkins::OnPanelSkinsOpen.Leave<&ShopWatcher::OnPanelSkinsOpen>(&watcher);
  PanelSkins::OnPanelSkinsClose.Leave<&ShopWatcher::OnPanelSkinsClose>(&watcher);
  EXPECT_EQ(watcher.seen, (Lines{"open: shown yes, events " + std::to_string(before), "close: shown yes"}));
  EXPECT_EQ(endpoint->custom.size(), before + 1) << "SkinPanelOpen after the channel";
}

TEST_F(SkinPanelTest, AFreshInstallShowsTheWornSkinHighlightedAndEveryOtherOffer) {
  OpenShop();
  EXPECT_TRUE(Active("panelSkins"));
  EXPECT_EQ(Look(0), "worn");
  EXPECT_EQ(Tint(0), kWhite);
  EXPECT_EQ(Look(1), "LVL 8");
  EXPECT_EQ(Tint(1), kBlack);
  EXPECT_EQ(Look(2), "LVL 20");
  EXPECT_EQ(Tint(2), kBlack);
  // The prizes show the level that wins them, and no offer.
  EXPECT_EQ(Look(3), "LVL 5");
  EXPECT_EQ(Tint(3), kBlack);
  EXPECT_EQ(Look(4), "LVL 28");
  EXPECT_EQ(Look(5), "LVL 48");
  EXPECT_EQ(WornPreview(), "0");
  // Built, written, shown, then the channel, then the event.
  EXPECT_EQ(Only({"UIManager.OnSkinsButtonPressed", "PanelSkins."}), (Lines{"PanelSkins.OnPanelSkinsOpen()", "UIManager.OnSkinsButtonPressed()"}));
  EXPECT_EQ(Events("SkinPanelOpen"), 1);
  ASSERT_EQ(endpoint->custom.back().first, "SkinPanelOpen");
  EXPECT_TRUE(endpoint->custom.back().second.empty()) << "no parameters";
  Press("btnCloseSkinPanel");
  EXPECT_FALSE(Active("panelSkins"));
  EXPECT_TRUE(Saw("PanelSkins.OnPanelSkinsClose()"));
}

// Each button shows its own skin's portrait, the PNG the build rasterised from the drawing the
// skin's source names, at the size story/hero/sprites.json declares; the models file the build put
// among the app's files carries the same picture; the state's tint lies over it.
TEST_F(SkinPanelTest, EveryButtonShowsItsSkinsPictureAtItsDeclaredSize) {
  const std::filesystem::path hero = std::filesystem::path(TOBIN_SOURCE_DIR) / "story/hero";
  const nlohmann::json declared = nlohmann::json::parse(ReadFile(hero / "sprites.json"));
  tools::PackTool::RegisterContentKinds();
  const auto built = engine::ContentBundle::Read(ReadFile(std::filesystem::path(TOBIN_BINARY_DIR) / "assets/skins"), "skins");
  OpenShop();
  std::set<std::string> pictures;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(Button(i));
    const std::string source = ReadFile(hero / "skins" / ("skin-" + std::to_string(i) + ".json"));
    const std::string name = nlohmann::json::parse(source).at("picture");
    const engine::SpriteRef sprite = Object(Button(i) + "/imgSkinpreview")->GetComponent<engine::Image>()->sprite;
    ASSERT_TRUE(sprite && sprite->png);
    std::string fault;
    auto size = engine::PngFile::Check(*sprite->png, fault);
    ASSERT_TRUE(size) << fault;
    EXPECT_EQ(size->width, declared.at(name).at("width").get<int>());
    EXPECT_EQ(size->height, declared.at(name).at("height").get<int>());
    EXPECT_EQ(*sprite->png, ReadFile(std::filesystem::path(TOBIN_BINARY_DIR) / "pictures/hero" / (name + ".png")));
    const engine::SpriteRef shipped = built->FindSprite(SkinModels::PictureName("Skin " + std::to_string(i)));
    ASSERT_TRUE(shipped && shipped->png);
    EXPECT_EQ(*shipped->png, *sprite->png);
    pictures.insert(*sprite->png);
  }
  EXPECT_EQ(pictures.size(), 6u) << "six different portraits";
  EXPECT_EQ(Tint(0), kWhite);
  EXPECT_EQ(Tint(3), kBlack);
  EXPECT_EQ(Tint(1), kBlack);
}

// "level" counts the levels passed: 19 passed means level 20 is reached, and a gate at 20 is lifted.
// A prize's lock is no gate: it stays until the prize is won, however far the player is.
TEST_F(SkinPanelTest, ALevelGateLiftsWhenItsLevelIsReached) {
  struct Case {
    int passed;
    const char* skin2;
    const char* skin4;
  } cases[] = {{8, "LVL 20", "LVL 28"}, {18, "LVL 20", "LVL 28"}, {19, "price 800", "LVL 28"}, {20, "price 800", "LVL 28"},
               {40, "price 800", "LVL 28"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.passed) + " levels passed");
    OpenShop([&](engine::Runtime& rt) { rt.prefs.SetInt("level", c.passed); });
    EXPECT_EQ(Look(2), c.skin2);
    EXPECT_EQ(Look(4), c.skin4);
    EXPECT_EQ(Tint(2), std::string(c.skin2).starts_with("LVL") ? kBlack : kGrey);
  }
}

// Exactly the price: the money goes first, then the skin; the shop's label, the highlight and the
// preview follow; no tap in the shop gives a tick.
TEST_F(SkinPanelTest, APriceTapWithExactlyTheMoneyBuysTheSkinAndLeavesNothing) {
  OpenShop([](engine::Runtime& rt) {
    rt.prefs.SetInt("level", 19);  // skins 1 and 2 are on sale, skin 5 still gated
    rt.prefs.SetInt("money", 400);
  });
  EXPECT_EQ(TextOf("txtCurrencySkins"), "400");
  const int ticks = LightTick::Given();
  trace.clear();
  Press(Button(1));
  EXPECT_EQ(Money().money, 0);
  EXPECT_EQ(runtime->prefs.GetInt("money", -1), 0);
  EXPECT_EQ(Status(0), 1);
  EXPECT_EQ(Status(1), 2);
  EXPECT_EQ(trace, (Lines{"ButtonSkinChange.OnOpenSkinWithMoney(400)", "CurrencyManager.OnMoneyAmountUpdated(0)",
                          "ButtonSkinChange.OnSkinButtonPressed(1)", "SkinManager.OnNewSkinSelected()"}));
  EXPECT_EQ(TextOf("txtCurrencySkins"), "0");
  EXPECT_EQ(Look(1), "worn");
  EXPECT_EQ(Tint(1), kWhite);
  EXPECT_EQ(Look(0), "owned");
  EXPECT_EQ(WornPreview(), "1");
  EXPECT_EQ(Events("SkinChange"), 1);

  // A locked one, not enough for the next one, the worn one: nothing at all.
  trace.clear();
  for (int b : {5, 2, 1}) Press(Button(b));
  EXPECT_TRUE(trace.empty()) << trace.front();
  EXPECT_EQ(Status(5), -1);
  EXPECT_EQ(Status(2), -1);
  EXPECT_EQ(LightTick::Given(), ticks);

  // An owned skin is worn again by a tap.
  Press(Button(0));
  EXPECT_EQ(Status(0), 2);
  EXPECT_EQ(Status(1), 1);
  EXPECT_EQ(Look(0), "worn");
  EXPECT_EQ(Money().money, 0);
}

TEST_F(SkinPanelTest, AStatusOfAnyOtherValueShowsTheSkinOwnedAndATapWearsIt) {
  OpenShop([](engine::Runtime& rt) { rt.prefs.SetInt("SkinStatus3", 7); });
  EXPECT_EQ(Look(3), "owned");
  EXPECT_EQ(Tint(3), kWhite);
  Press(Button(3));
  EXPECT_EQ(Status(3), 2);
  EXPECT_EQ(Look(3), "worn");
}

// A prize in the shop: locked at the level that wins it, a tap does nothing (no advert, no
// purchase), with the money to pay any price; once won it is the player's like any other.
TEST_F(SkinPanelTest, APrizeIsNeverOfferedInTheShop) {
  UseAdverts();
  OpenShop([](engine::Runtime& rt) {
    rt.prefs.SetInt("level", 30);
    rt.prefs.SetInt("money", 5000);
  });
  trace.clear();
  for (int prize : {3, 4, 5}) Press(Button(prize));
  Run(1);
  EXPECT_EQ(Only({"ButtonSkinChange.", "SkinManager.", "CurrencyManager."}), Lines{});
  EXPECT_EQ(AdvertEvents(), Lines{});
  EXPECT_EQ(Money().money, 5000);
  EXPECT_EQ((std::vector<int>{Status(3), Status(4), Status(5)}), (std::vector<int>{-1, -1, -1}));
  SkinManager::instance->EnableSkin(4);
  EXPECT_EQ(Look(4), "worn");
  EXPECT_EQ(Look(3), "LVL 5");
}

// A skin for an advert (here skin 3, made no prize): it opens and is worn only on the advert's
// reward, through the catalogue's own path (event, keys, highlight); otherwise the shop stays as it was.
TEST_F(SkinPanelTest, TheSkinsAdvertOpensItOnlyWhenRewarded) {
  UseAdverts();
  config.skins.skinLevelRewards.erase(config.skins.skinLevelRewards.begin());
  for (const AdvertEnd& end : kAdvertEnds) {
    SCOPED_TRACE(end.policy);
    OpenShop();
    SetAdvertPolicy(end.policy);
    trace.clear();
    const int ticks = LightTick::Given();
    Press(Button(3));
    ASSERT_TRUE(RunUntilAdvertOver());
    Run(0.8);  // a late reward has come by now
    EXPECT_EQ(AdvertEvents(), WithSource(end, "OpenSkin"));
    EXPECT_EQ(Count("ButtonSkinChange.OnSkinButtonPressed(3)"), end.pays ? 1 : 0);
    EXPECT_EQ(Count("SkinManager.OnNewSkinSelected()"), end.pays ? 1 : 0);
    EXPECT_EQ(SkinChanges(), end.pays ? std::vector<int>{3} : std::vector<int>{});
    EXPECT_EQ(Status(3), end.pays ? 2 : -1);
    EXPECT_EQ(Status(0), end.pays ? 1 : -1);
    EXPECT_EQ(Look(3), end.pays ? "worn" : "advert");
    EXPECT_EQ(Look(0), end.pays ? "owned" : "worn");
    EXPECT_EQ(WornPreview(), end.pays ? "3" : "0");
    EXPECT_EQ(Money().money, 0);
    EXPECT_EQ(LightTick::Given(), ticks) << "the shop's buttons give no tick";
    EXPECT_TRUE(Active("panelSkins"));
    // The advert over, the shop answers taps again.
    Press("btnCloseSkinPanel");
    EXPECT_FALSE(Active("panelSkins"));
  }
}

// Level 1 is the last of its record: the gift fills to 100% and the new-skin panel opens over the
// success panel, the won skin already chosen; the box opens for 1.5 s with the figure hidden.
class NewSkinPanelTest : public SkinPanelTest {
 protected:
  void WinSkinFive(const std::function<void(engine::Runtime&)>& before = {}) {
    config.skins.skinLevelRewards = {{5, {1}}};
    StartGame([&](engine::Runtime& rt) {
      if (before) before(rt);
      endpoint = std::make_shared<testing_support::RecordingEndpoint>();
      Tandem::Analytics::AddEndpoint(endpoint);
    });
    StartLevel();
    Answer(1);
    ASSERT_TRUE(RunUntil([this] { return Active("panelNewSkinUnlock"); }, kTimeline + 1.5)) << "no new-skin panel";
  }
};

TEST_F(NewSkinPanelTest, TheBoxOpensWithTheFigureHiddenForOneAndAHalfSeconds) {
  WinSkinFive();
  EXPECT_EQ(OpenPanel(), "panelSuccess") << "over the success panel";
  EXPECT_TRUE(Object("newSkinPreview/skins5")->activeSelf()) << "chosen when the gift's fraction was asked for";
  EXPECT_FALSE(Object("newSkinPreview/skins0")->activeSelf());
  EXPECT_FALSE(Active("drifterObj"));
  EXPECT_TRUE(Active("box"));
  Run(1.4);
  EXPECT_FALSE(Active("drifterObj"));
  EXPECT_TRUE(Active("box"));
  Run(0.12);
  EXPECT_TRUE(Active("drifterObj"));
  EXPECT_FALSE(Active("box"));
  EXPECT_TRUE(Active("newSkinPreview/skins5"));
}

// Taking the skin: the advert, then on its reward the grant, then the screen does what the next
// button does. Without a reward the panel stays open over the success panel and can still be left.
TEST_F(NewSkinPanelTest, TheWonSkinIsTakenOnlyOnTheAdvertsRewardAndThenTheScreenGoesOn) {
  UseAdverts();
  for (const AdvertEnd& end : kAdvertEnds) {
    SCOPED_TRACE(end.policy);
    WinSkinFive([](engine::Runtime& rt) { rt.prefs.SetInt("money", 10); });
    Run(1.6);  // the box is open
    SetAdvertPolicy(end.policy);
    trace.clear();
    Press("btnGetNewSkin");
    EXPECT_TRUE(Active("panelNewSkinUnlock")) << "until the advert is over";
    ASSERT_TRUE(RunUntilAdvertOver());
    Run(0.8);  // a late reward has come by now
    EXPECT_EQ(AdvertEvents(), WithSource(end, "FreeSkinPanel"));
    EXPECT_EQ(SkinChanges(), end.pays ? std::vector<int>{5} : std::vector<int>{});
    EXPECT_EQ(Status(5), end.pays ? 2 : -1);
    EXPECT_EQ(Status(0), end.pays ? 1 : -1);
    EXPECT_EQ(Active("panelNewSkinUnlock"), !end.pays);
    if (end.pays) {
      EXPECT_EQ(Money().money, 10 + config.economy.earningMoneyAmountForLevelPass);
      const Lines expected{"PanelNewSkinUnlock.OnOpenNewSkinFromRewardPanel()", "SkinManager.OnNewSkinSelected()",
                           "SkinManager.OnOpenedNewSkinFromSkinRewardPanel()", "UIManager.OnGetNormalReward()", "UIManager.OnNextButtonPressed()"};
      Lines chain = Only({"PanelNewSkinUnlock.", "SkinManager.", "UIManager."});
      chain.resize(std::min(chain.size(), expected.size()));  // the screen goes on after it
      EXPECT_EQ(chain, expected);
      ASSERT_TRUE(RunUntil([this] { return Saw("LevelManager.OnLevelSelected(\"Level 2\",1,true)"); }, 3)) << "the next level starts";
      continue;
    }
    EXPECT_EQ(Money().money, 10);
    EXPECT_EQ(Only({"PanelNewSkinUnlock.", "SkinManager.", "UIManager."}), Lines{});
    EXPECT_EQ(OpenPanel(), "panelSuccess");
    EXPECT_TRUE(Active("newSkinPreview/skins5")) << "the won skin still shows";
    Press("btnLoseIt");
    EXPECT_FALSE(Active("panelNewSkinUnlock"));
    EXPECT_EQ(Status(5), -1);
  }
}

// A run ending on a skin the player owns (won on an earlier pass of the run, here worn) never
// offers it again: the panel shows the money it pays instead, without the box, the figure or a way
// to lose it; collecting needs no advert, pays that money and then the level's, and goes on. Once
// the panel has said so, the next prize the player does not own is offered as a skin again.
TEST_F(NewSkinPanelTest, ARunEndingOnAnOwnedSkinPaysMoneyInstead) {
  UseAdverts();
  WinSkinFive([](engine::Runtime& rt) {
    rt.prefs.SetInt("money", 10);
    rt.prefs.SetInt("SkinStatus0", 1);
    rt.prefs.SetInt("SkinStatus5", 2);
  });
  const int pay = config.economy.earningMoneyAmountForLevelPass;
  EXPECT_EQ(TextOf("txtNewSkin"), "SKIN OWNED +" + std::to_string(pay));
  EXPECT_EQ(TextOf("btnGetNewSkin"), "COLLECT");
  EXPECT_FALSE(Active("btnLoseIt"));
  EXPECT_FALSE(Active("drifterObj")) << "no skin shown as if it were new";
  EXPECT_FALSE(Active("box"));
  Run(1.6);
  EXPECT_FALSE(Active("drifterObj"));
  trace.clear();
  Press("btnGetNewSkin");
  EXPECT_EQ(AdvertEvents(), Lines{});
  EXPECT_FALSE(Active("panelNewSkinUnlock"));
  EXPECT_EQ(Money().money, 10 + pay + pay) << "the prize's money, then the level's";
  EXPECT_EQ(Status(5), 2) << "the skin as it was";
  EXPECT_EQ(SkinChanges(), std::vector<int>{});
  const Lines expected{"PanelNewSkinUnlock.OnOpenNewSkinFromRewardPanel()", "SkinManager.OnPrizeMoneyInsteadOfSkin(" + std::to_string(pay) + ")",
                       "SkinManager.OnOpenedNewSkinFromSkinRewardPanel()", "UIManager.OnGetNormalReward()", "UIManager.OnNextButtonPressed()"};
  Lines chain = Only({"PanelNewSkinUnlock.", "SkinManager.", "UIManager."});
  chain.resize(std::min(chain.size(), expected.size()));
  EXPECT_EQ(chain, expected);
}

TEST_F(NewSkinPanelTest, AWonSkinNotOwnedIsOfferedWithTheBoxAndItsOwnWords) {
  WinSkinFive();
  EXPECT_EQ(TextOf("txtNewSkin"), "NEW SKIN");
  EXPECT_EQ(TextOf("btnGetNewSkin"), "GET IT");
  EXPECT_TRUE(Active("btnLoseIt"));
  EXPECT_TRUE(Active("box"));
}

TEST_F(NewSkinPanelTest, LeavingTheWonSkinClosesThePanelAndKeepsTheSkinsAsTheyWere) {
  WinSkinFive();
  Press("btnLoseIt");
  EXPECT_FALSE(Active("panelNewSkinUnlock"));
  EXPECT_EQ(OpenPanel(), "panelSuccess");
  EXPECT_EQ(Status(5), -1);
  EXPECT_FALSE(Saw("PanelNewSkinUnlock.OnOpenNewSkinFromRewardPanel()"));
  Run(1.1);
  EXPECT_TRUE(Alive("btnNoThanks")) << "the success panel goes on as before";
}

// A grant for a level in no record changes no skin, and the screen still moves on.
TEST_F(SkinPanelTest, AGrantForALevelInNoRecordStillActsAsTheNextButton) {
  StartGame();
  StartLevel();
  Answer(1);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, kTimeline + 0.2));
  trace.clear();
  PanelNewSkinUnlock::OnOpenNewSkinFromRewardPanel.Raise();
  EXPECT_EQ(Only({"PanelNewSkinUnlock.", "SkinManager.", "UIManager."}),
            (Lines{"PanelNewSkinUnlock.OnOpenNewSkinFromRewardPanel()", "SkinManager.OnOpenedNewSkinFromSkinRewardPanel()",
                   "UIManager.OnGetNormalReward()", "UIManager.OnNextButtonPressed()"}));
  EXPECT_EQ(Status(0), -1);
}

// The shipped first pack as the app carries it: the hero of the idle scene and of every scene the
// stage flow plays wears the worn skin; a skin bought meanwhile dresses him at once.
TEST_F(SkinPanelTest, TheHeroOfTheShippedScenesWearsTheSkinBoughtInTheShop) {
  tools::PackTool::RegisterContentKinds();
  std::vector<tools::PackFault> faults;
  auto sources = tools::LevelSourceCompiler::CompileDirectory(std::filesystem::path(TOBIN_SOURCE_DIR) / "story", faults);
  tools::SpritePictures::Load(sources, std::filesystem::path(TOBIN_SOURCE_DIR) / "story", std::filesystem::path(TOBIN_BINARY_DIR) / "pictures",
                              faults);
  const LevelPackInfo first{"pack-01", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  std::ofstream(appFiles.path() / "pack-01", std::ios::binary) << engine::ContentBundle::Write(tools::PackTool::PackAssets(first, sources, "game.json", faults));
  ASSERT_TRUE(faults.empty()) << faults.front().Line();
  config.levelPacks.LevelPackInfos = {first};
  config.levels.totalNumberOfLevels = 10;

  auto hero = [this]() -> AnimationSkinLoader* {
    engine::GameObject* holder = Object("stageHolder");
    for (std::size_t i = 0; holder && i < holder->childCount(); ++i)
      if (engine::GameObject* h = holder->child(i)->Find("Hero"); h && !holder->child(i)->IsDestroyRequested())
        return h->GetComponent<AnimationSkinLoader>();
    return nullptr;
  };
  auto wears = [&](const std::string& skin) {
    AnimationSkinLoader* h = hero();
    if (!h) return std::string("no hero");
    return h->bodySkinnedMeshRenderer->sharedMesh->name == skin + " body" && h->trousersSkinnedMeshRenderer->sharedMesh->name == skin + " trousers"
               ? skin
               : h->bodySkinnedMeshRenderer->sharedMesh->name;
  };
  OpenShop([](engine::Runtime& rt) {
    rt.prefs.SetInt("level", 7);  // level 8 lifts skin 1's gate
    rt.prefs.SetInt("money", 400);
  });
  Step();  // the idle scene, made as the menu opened, has its first frame
  EXPECT_EQ(wears("Skin 0"), "Skin 0") << "the idle scene behind the shop";
  Press(Button(1));
  EXPECT_EQ(wears("Skin 1"), "Skin 1") << "dressed again at once";
  Press("btnCloseSkinPanel");
  Press("btnTapToStart");
  ASSERT_TRUE(RunUntil([&] { return Saw("StageManager.OnLevelStart()") && hero() && hero()->gameObject().activeInHierarchy(); }, 2));
  Step();
  EXPECT_EQ(wears("Skin 1"), "Skin 1") << "the intro's hero, new in this scene, wears it from his first frame";
  EXPECT_TRUE(hero()->capSkinnedMeshRenderer->gameObject().activeSelf());
  EXPECT_EQ(hero()->shoesSkinnedMeshRenderer->sharedMesh->name, "Hero shoes");
}

}  // namespace
