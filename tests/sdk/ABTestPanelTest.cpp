// The A/B debug panel, instantiated from its templates and tapped through the input path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/abtest/ABTestGroupButton.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/screens/SdkTemplates.h"
#include "support/RuntimeFixture.h"

namespace Tandem {
namespace {

// Buttons compares with these exactly, so a button in another shade prints as "?" and fails the
// comparison of its row's string.
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

class ABTestPanelTest : public testing_support::RuntimeFixture {
 protected:
  // The numbers are stored before the tests are made, so each group is known. It is the ceiling of
  // number * count / Percent: 0.1 * 2 / 0.5 = 0.4 gives 1, and 0.5 * 3 / 1 = 1.5 gives 2.
  void SetUp() override {
    runtime->prefs.SetFloat("abr_shop", 0.1f);    // group 1 of 2 at Percent 0.5
    runtime->prefs.SetFloat("abr_colors", 0.5f);  // group 2 of 3 at Percent 1
    Analytics::CreateABTests({{0.5f, "shop", 2}, {1.0f, "colors", 3}});
  }
  // Shows the panel and runs the frames in which its rows and their buttons come to life.
  void ShowPanel() {
    Analytics::ShowABTestPanel();
    Frames(2);
  }
  engine::GameObject* Find(const std::string& path) { return world().FindUnique(path, true); }
  std::string RowText(int row) {
    // A missing row comes back as a text of its own, so the test fails on a readable difference
    // and not on a null pointer.
    auto* o = Find("ABTestElement" + std::to_string(row) + "/abTestNameAndValueText");
    return o ? o->GetComponent<engine::Text>()->text : "<no row>";
  }
  // The group buttons of a row, as "group:colour" in order ("0:white 1:green 2:white").
  std::string Buttons(int row) {
    std::string out;
    engine::GameObject* container = Find("ABTestElement" + std::to_string(row) + "/buttonContainer");
    if (!container) return "<no row>";
    for (const auto& child : container->children()) {
      auto* button = child->GetComponent<ABTestGroupButton>();
      auto* label = child->GetComponentInChildren<engine::Text>(true);
      const engine::Color colour = child->GetComponent<engine::Image>()->color;
      out += (out.empty() ? "" : " ") + std::to_string(button->GroupId()) + ":" +
             (colour == kGreen ? "green" : colour == kWhite ? "white" : "?");
      // Label and object name are checked on each call too. The name matters because the tests tap
      // a button by a path that ends in it.
      EXPECT_EQ(label->text, std::to_string(button->GroupId())) << "the label shows the group";
      EXPECT_EQ(child->name(), "ABTestGroupButton" + std::to_string(button->GroupId()));
    }
    return out;
  }
  void Tap(const std::string& path) {
    engine::TapResult r = RuntimeFixture::Tap(path);
    // ASSERT_TRUE leaves only this helper: after a failed tap the calling test still runs on.
    ASSERT_TRUE(r.clicked && r.error.empty()) << path << ": " << r.error;
  }
};

TEST_F(ABTestPanelTest, OneRowPerTestWithTheGroupsItCanBeForcedInto) {
  ShowPanel();
  EXPECT_EQ(RowText(0), "shop: 1");
  EXPECT_EQ(Buttons(0), "0:white 1:green 2:white") << "a test not everybody is in offers group 0";
  EXPECT_EQ(RowText(1), "colors: 2");
  EXPECT_EQ(Buttons(1), "1:white 2:green 3:white") << "everybody is in the test: no group 0";
  // Rows count from 0, so two tests end at ABTestElement1.
  EXPECT_EQ(Find("ABTestElement2"), nullptr);
}

TEST_F(ABTestPanelTest, ATestOfShareZeroOffersEveryGroupFromZero) {
  // This list replaces the one from SetUp, so the new test takes row 0. No number is stored for it
  // and none is needed, because no draw lies below a share of 0.
  Analytics::CreateABTests({{0.0f, "off", 3}});
  ShowPanel();
  EXPECT_EQ(RowText(0), "off: 0");
  EXPECT_EQ(Buttons(0), "0:green 1:white 2:white 3:white");
}

TEST_F(ABTestPanelTest, TappingAGroupForcesItAndResetReturnsToTheStoredNumber) {
  ShowPanel();
  Tap("ABTestElement0/buttonContainer/ABTestGroupButton2");
  // The default of -9 tells a key that was never written from the -1 that a reset stores.
  EXPECT_EQ(runtime->prefs.GetInt("abcustom_shop", -9), 2);
  EXPECT_EQ(RowText(0), "shop: 2");
  EXPECT_EQ(Buttons(0), "0:white 1:white 2:green");
  EXPECT_EQ(Buttons(1), "1:white 2:green 3:white") << "other rows keep their own groups";

  Tap("ABTestElement0/buttonContainer/ABTestGroupButton0");
  EXPECT_EQ(RowText(0), "shop: 0") << "forced out of the test";
  EXPECT_EQ(Analytics::GetABTestParameters(), (EventParams{{"ab_shop", 0}, {"ab_colors", 2}}));

  Tap("ABTestElement0/onResetButtonClicked");
  // The reset writes -1 over the forced group and leaves abr_shop alone, which is how the row
  // finds its way back to 0.1 and so to group 1.
  EXPECT_EQ(runtime->prefs.GetInt("abcustom_shop", -9), -1);
  EXPECT_EQ(RowText(0), "shop: 1") << "the stored number's group, not a new draw";
  EXPECT_EQ(Buttons(0), "0:white 1:green 2:white");
  EXPECT_EQ(runtime->prefs.GetFloat("abr_shop", -1), 0.1f);
}

TEST_F(ABTestPanelTest, AButtonForAGroupAboveTheCountChangesNothing) {
  ShowPanel();
  // Group 3 is above shop's count of 2. The object keeps its name, so the tap still goes to the
  // path ending in 2.
  Find("ABTestElement0/buttonContainer/ABTestGroupButton2")->GetComponent<ABTestGroupButton>()->SetGroupId(3);
  Tap("ABTestElement0/buttonContainer/ABTestGroupButton2");
  EXPECT_FALSE(runtime->prefs.HasKey("abcustom_shop"));
  EXPECT_EQ(RowText(0), "shop: 1");
}

TEST_F(ABTestPanelTest, ThePanelCoversTheGameAndSurvivesASceneLoad) {
  // The button fills the screen and would take a tap anywhere, so a tap that does not click it
  // shows that the panel lies on top.
  engine::GameObject* game = world().CreateUIObject("btnPlay", nullptr, engine::RectTransform::Fill());
  game->AddComponent<engine::Image>();
  int played = 0;
  game->AddComponent<engine::Button>()->AddListener([&] { ++played; });
  ShowPanel();
  engine::TapResult r = RuntimeFixture::Tap("btnPlay");
  EXPECT_FALSE(r.clicked);
  EXPECT_EQ(played, 0);

  world().RegisterScene(1, "Other", [](engine::World&) {});
  // The load destroys btnPlay with its scene, while the panel stays and the handle in Analytics
  // still points to it.
  world().LoadSceneNow(1);
  EXPECT_EQ(world().FindObject("btnPlay"), nullptr);
  EXPECT_EQ(Analytics::_abTestPanel.get(), world().FindObject("ABTestCanvas"));
  EXPECT_EQ(RowText(0), "shop: 1");
}

TEST_F(ABTestPanelTest, CloseDestroysThePanelAtTheEndOfTheFrame) {
  ShowPanel();
  Tap("closePanel");
  // The handle is already empty when the tap returns; the object itself is looked for one frame
  // later.
  EXPECT_FALSE(Analytics::_abTestPanel);
  Frames(1);
  EXPECT_EQ(world().FindObject("ABTestCanvas", true), nullptr);
  Analytics::HideABTestPanel();  // nothing left to hide
}

TEST_F(ABTestPanelTest, ShowingTwiceMakesTwoPanelsAndOnlyTheLastIsHidden) {
  Analytics::ShowABTestPanel();
  // Taken while only one canvas exists. After the second call the name no longer tells the two
  // apart, so the second comes from the end of the root list.
  engine::GameObject* first = world().FindObject("ABTestCanvas");
  Analytics::ShowABTestPanel();
  Frames(2);
  ASSERT_EQ(world().roots().back()->name(), "ABTestCanvas");
  engine::GameObject* second = world().roots().back().get();
  EXPECT_NE(first, second);
  EXPECT_EQ(Analytics::_abTestPanel.get(), second);
  // The handle holds one panel, and the second call overwrote it, so the first panel is out of
  // reach here and stays.
  Analytics::HideABTestPanel();
  Frames(1);
  std::vector<engine::GameObject*> left;
  for (const auto& root : world().roots())
    if (root->name() == "ABTestCanvas") left.push_back(root.get());
  EXPECT_EQ(left, std::vector<engine::GameObject*>{first});
}

TEST_F(ABTestPanelTest, ClearPreferencesDeletesEveryKeyTheGamesToo) {
  runtime->prefs.SetInt("level", 12);
  runtime->prefs.SetInt("INSTALL_LOGGED", 1);
  ShowPanel();
  // Forcing a group is what creates abcustom_colors; without this tap the check on that key would
  // pass with nothing deleted.
  Tap("ABTestElement1/buttonContainer/ABTestGroupButton3");
  Tap("clearPreferences");
  for (const char* key : {"level", "INSTALL_LOGGED", "abr_shop", "abr_colors", "abcustom_colors"})
    EXPECT_FALSE(runtime->prefs.HasKey(key)) << key;
}

TEST_F(ABTestPanelTest, NoTestsNoRows) {
  // Drops the two tests of SetUp. The panel must still open, with an empty container.
  Analytics::CreateABTests({});
  ShowPanel();
  engine::GameObject* container = Find("abTestContainer");
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->childCount(), 0u);
}

TEST_F(ABTestPanelTest, TemplatesAreFoundByNameOnly) {
  for (const char* name : {"ABTestCanvas", "ABTestElement", "ABTestGroupButton", "DataCanvas"})
    EXPECT_TRUE(SdkTemplates::Has(name)) << name;
  // The capture has to start before the call whose message it checks. A name in the wrong case
  // gives null and a log line.
  engine::LogCapture log(runtime->log);
  EXPECT_EQ(SdkTemplates::Instantiate(world(), "abtestcanvas"), nullptr);
  EXPECT_TRUE(log.Contains("no SDK scene template named 'abtestcanvas'"));
}

}  // namespace
}  // namespace Tandem
