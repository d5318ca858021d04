// The consent screen: the "DataCanvas" template instantiated as the advert manager does, its pages
// tapped through the input path, on a real preferences file and the phone's attribution stand-in.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "sdk/adverts/AdManager.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/consent/ConsentScreen.h"
#include "sdk/consent/DataPermissionPanel.h"
#include "sdk/consent/GDPRNetworkInfo.h"
#include "sdk/consent/OpenHyperlinks.h"
#include "sdk/screens/ResolveNotch.h"
#include "sdk/screens/SdkTemplates.h"
#include "support/RecordingEndpoint.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"
#include "support/TestAdverts.h"

namespace Tandem {
namespace {

// Drives the consent screen through taps and checks what leaves it: events, stored preferences,
// volume, visibility signals, opened addresses and the consents passed to the advert network and
// attribution. Each test begins with a launch where consent applies, so the screen is already open
// at page 0 unless the test restarts with another dialog state. Launch attaches the recorders
// before running the app, and the tests then compare the recorded sequences exactly. Restart ends
// the adverts before the runtime, as TearDown does, then launches again with empty recordings but
// the same stored preferences.
class ConsentScreenTest : public testing_support::RuntimeFixture {
 protected:
  // A first start on a phone where consent applies: the advert manager shows the screen at page 0.
  void SetUp() override { Launch("applies"); }
  // The phone ends before the runtime; the runtime's end hides a shown screen, heard by this fixture.
  void TearDown() override {
    adverts.reset();
    runtime.reset();
  }

  // One start of the app: the phone with the advert manager (its consent dialog in `dialog`),
  // the recorders, the address opener recording instead of starting a browser; it runs until the
  // advert manager has handled consent (and so shown the screen where it applies).
  void Launch(const std::string& dialog) {
    // A new recorder for each start, so event checks after a restart see that start alone. It is
    // added before the advert manager exists so that start-up events are recorded too.
    events = std::make_shared<testing_support::RecordingEndpoint>();
    Analytics::AddEndpoint(events);
    adverts = std::make_unique<testing_support::TestAdverts>(*runtime, R"({"ads": {"consentDialogState": ")" + dialog + "\"}}");
    ASSERT_NE(adverts->manager, nullptr);
    // Joined before the frames run below, because the screen opens during them and its first
    // visibility signal must be heard.
    AdManager::OnConsentScreenVisibilityChanged.Join<&ConsentScreenTest::OnVisibility>(this);
    runtime->urls.SetLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    // Only integer preferences are recorded, as "key=value" in write order, so a repeated write of
    // the same value shows up as a second entry.
    runtime->prefs.SetWriteHook([this](const std::string& key, const engine::PrefValue& value) {
      if (auto* i = std::get_if<std::int64_t>(&value)) writes.push_back(key + "=" + std::to_string(*i));
    });
    ASSERT_TRUE(adverts->RunUntil([this] { return Has("admanager_setup"); }));
  }
  // The app quit and started again on the same data folder.
  void Restart(const std::string& dialog = "applies") {
    adverts.reset();
    runtime.reset();
    runtime = MakeRuntime();
    // Cleared after the old runtime has gone, not before: its end hides a shown screen, which
    // would leave a stray false at the front of the new start's list.
    visibility.clear();
    writes.clear();
    opened.clear();
    Launch(dialog);
  }
  void OnVisibility(bool visible) { visibility.push_back(visible); }
  AdManager& manager() { return *adverts->manager; }
  platform::Attribution& attribution() { return adverts->phone().attribution; }

  // Hidden objects must be found as well: the toggle checks look at page 2 while page 0 is shown.
  // A name that is not found gives null, which Active and Shown read as false.
  engine::GameObject* Find(const std::string& name) { return world().FindUnique(name, true); }
  bool Active(const std::string& name) {
    engine::GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  // Null while no consent canvas has been made; otherwise the component is looked up even if the
  // screen is hidden.
  DataPermissionPanel* Panel() {
    return ConsentScreen::dataPermissionPanel ? ConsentScreen::dataPermissionPanel->GetComponentInChildren<DataPermissionPanel>(true)
                                              : nullptr;
  }
  // The page shown, -1 for none.
  int Page() {
    int shown = -1;
    // Two pages shown at once give 99, which matches no expected page. With pages 0 and 2 both
    // active, shown becomes 0 and then 99, and it stays 99 if page 3 is active too.
    for (int i = 0; i < 4; ++i)
      if (Active("pages" + std::to_string(i))) shown = shown == -1 ? i : 99;
    return shown;
  }
  // Searches the advert manager's events as well, which Launch needs in order to wait for
  // "admanager_setup".
  bool Has(const std::string& event) const {
    for (const auto& [name, params] : events->custom)
      if (name == event) return true;
    return false;
  }
  // The consent screen's events, in order (the advert manager's own left out).
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const auto& [name, params] : events->custom)
      if (!name.starts_with("admanager_")) names.push_back(name);
    return names;
  }
  // Gives the parameters of the first event with this name, or empty ones if there is none; a test
  // that repeats an event has to clear the recorder in between.
  EventParams Params(const std::string& event) const {
    for (const auto& [name, params] : events->custom)
      if (name == event) return params;
    return {};
  }
  // Every advertising consent the advert manager was given, start-up's included.
  std::vector<bool> UserConsents() const {
    std::vector<bool> granted;
    // Each of these events must carry a bool named "granted", since the result of the lookup is
    // dereferenced directly.
    for (const auto& [name, params] : events->custom)
      if (name == "admanager_setuserconsent") granted.push_back(*params.Find("granted")->get_if<bool>());
    return granted;
  }
  // The default of -1 tells a preference never stored apart from a stored refusal, which is 0.
  int Pref(const char* key) { return runtime->prefs.GetInt(key, -1); }
  float Volume() { return runtime->volume.value(); }
  // For taps that must succeed. The ASSERT leaves only this helper, so the calling test goes on
  // after a failed tap; tests that expect a refusal call RuntimeFixture::Tap themselves.
  void Tap(const std::string& name) {
    engine::TapResult r = RuntimeFixture::Tap(name);
    ASSERT_TRUE(r.clicked && r.error.empty()) << name << ": " << r.error;
  }
  // The look of a toggle (its page may be hidden).
  bool Shown(const std::string& name) {
    engine::GameObject* o = Find(name);
    return o && o->activeSelf();
  }
  // Both images are checked, so a toggle showing both or neither counts as neither on nor off.
  bool ToggleShowsOn(const std::string& toggle) { return Shown(toggle + "On") && !Shown(toggle + "Off"); }
  bool ToggleShowsOff(const std::string& toggle) { return !Shown(toggle + "On") && Shown(toggle + "Off"); }

  std::shared_ptr<testing_support::RecordingEndpoint> events;
  std::unique_ptr<testing_support::TestAdverts> adverts;
  std::vector<bool> visibility;
  std::vector<std::string> opened;
  std::vector<std::string> writes;
};

// Restarting where consent does not apply removes the canvas that SetUp's launch opened, so the
// one made here by hand is the only one and its creation can be watched alone.
TEST_F(ConsentScreenTest, CreationHidesTheScreenAndRunsNoClosingPath) {
  Restart("does-not-apply");
  // Half volume differs from both the muted 0 and the full 1, so a stray save, mute or restore
  // would show.
  runtime->volume.Set(0.5f);
  ASSERT_TRUE(EventNames().empty());
  // The capture has to start before the template is instantiated, because the toggles log while
  // the canvas is being made.
  engine::LogCapture log(runtime->log);
  engine::GameObject* canvas = SdkTemplates::Instantiate(world(), "DataCanvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_FALSE(Active("consentScreen"));
  EXPECT_FALSE(Active("warningPanel"));
  EXPECT_FALSE(DataPermissionPanel::IsPanelActive());
  EXPECT_TRUE(EventNames().empty()) << "neither opened nor closed";
  EXPECT_TRUE(visibility.empty());
  EXPECT_EQ(Volume(), 0.5f) << "the volume is neither saved nor restored";
  EXPECT_TRUE(writes.empty()) << "nothing stored before the player answers";
  EXPECT_TRUE(log.Contains("Consent granted")) << "both toggles start on";
  auto* panel = canvas->GetComponentInChildren<DataPermissionPanel>(true);
  EXPECT_TRUE(panel->analyticsToggleButton->isOn && panel->advertisingToggleButton->isOn);
  EXPECT_TRUE(panel->isAnalyticsActive && panel->isAdvertisingActive);
  // Every text naming the game names it now.
  for (const auto& label : panel->textsWithGameName) {
    EXPECT_EQ(label->text.find("{GameName}"), std::string::npos) << label->text;
    EXPECT_NE(label->text.find("Tobin"), std::string::npos) << label->text;
  }
  EXPECT_GE(panel->textsWithGameName.size(), 4u);
  EXPECT_EQ(Find("page1Title")->GetComponent<engine::Text>()->text, "Welcome to Tobin!");
}

// Follows the shortest way through the screen and compares each outside effect before and after
// the one tap. The restart at the end shows that the stored answers, not the running state, keep
// the screen away.
TEST_F(ConsentScreenTest, FirstStartAcceptOnPageZeroGrantsBothAndCloses) {
  EXPECT_EQ(Page(), 0) << "the advert manager opened the screen";
  EXPECT_TRUE(DataPermissionPanel::IsPanelActive());
  EXPECT_EQ(manager().dataPermissionPanel.get(), world().FindObject("DataCanvas"));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"consent_screen_opened"});
  EXPECT_EQ(visibility, std::vector<bool>{true});
  EXPECT_EQ(Volume(), 0.0f);
  EXPECT_TRUE(ToggleShowsOn("analyticsToggleButton") && ToggleShowsOn("advertisingToggleButton"));
  EXPECT_EQ(UserConsents(), std::vector<bool>{false}) << "the start-up check: nothing stored";
  // Offline is the opposite of analytics consent: with nothing stored the start-up check passes
  // true, and accepting below adds false.
  EXPECT_EQ(attribution().offlineChanges(), std::vector<bool>{true});

  Tap("page1AcceptButton");
  EXPECT_EQ(Pref("AdvertisingConsent"), 1);
  EXPECT_EQ(Pref("AnalyticConsent"), 1);
  EXPECT_EQ(Pref("ConsentAsked"), 1);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"consent_screen_opened", "page1_accept_button_clicked", "consent_screen_closed"}));
  EXPECT_EQ(Params("page1_accept_button_clicked"), (EventParams{{"advertising_consent", true}, {"analytics_consent", true}}));
  EXPECT_EQ(Page(), -1);
  EXPECT_FALSE(Active("warningPanel")) << "no banner once both are granted";
  EXPECT_EQ(Volume(), 1.0f);
  EXPECT_FALSE(DataPermissionPanel::IsPanelActive());
  EXPECT_EQ(visibility, (std::vector<bool>{true, false}));
  EXPECT_EQ(UserConsents(), (std::vector<bool>{false, true}));
  EXPECT_EQ(adverts->network().userConsent(), true);
  EXPECT_EQ(attribution().offlineChanges(), (std::vector<bool>{true, false}));

  Restart();
  EXPECT_EQ(Page(), -1) << "both stored: no screen on the next start";
  EXPECT_FALSE(Has("consent_screen_opened"));
}

TEST_F(ConsentScreenTest, AnalyticsOffOnPageTwoThenIUnderstandStoresZeroOneOneAndShowsTheBanner) {
  auto log = std::make_unique<engine::LogCapture>(runtime->log);
  Tap("manageDataSettingsButton");
  EXPECT_EQ(Page(), 1);
  Tap("page2NextButton");
  EXPECT_EQ(Page(), 2);
  Tap("analyticsToggleButton");
  EXPECT_TRUE(ToggleShowsOff("analyticsToggleButton"));
  EXPECT_TRUE(ToggleShowsOn("advertisingToggleButton"));
  EXPECT_EQ(Pref("AnalyticConsent"), 0) << "a toggle stores its consent at once";
  EXPECT_EQ(UserConsents(), std::vector<bool>{false}) << "only leaving the screen passes the consents on";
  Tap("page3AcceptButton");
  EXPECT_EQ(Page(), 3) << "not both granted: the warning page";
  Tap("iUnderstandButton");

  EXPECT_EQ(Pref("AnalyticConsent"), 0);
  EXPECT_EQ(Pref("AdvertisingConsent"), 1);
  EXPECT_EQ(Pref("ConsentAsked"), 1);
  // The first entry comes from the toggle tap. The other three come from leaving the screen, which
  // stores both consents again, so AnalyticConsent=0 appears twice, and marks the question as
  // asked.
  EXPECT_EQ(writes, (std::vector<std::string>{"AnalyticConsent=0", "AdvertisingConsent=1", "AnalyticConsent=0", "ConsentAsked=1"}));
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"consent_screen_opened", "manage_data_settings_clicked",
                                                    "page2_next_button_clicked", "page3_accept_without_consent",
                                                    "i_understand_button_clicked", "consent_screen_closed"}));
  EXPECT_EQ(Params("i_understand_button_clicked"), (EventParams{{"advertising_consent", true}, {"analytics_consent", false}}));
  EXPECT_EQ(Page(), -1);
  EXPECT_TRUE(Active("warningPanel")) << "consent incomplete after the first close: the banner";
  EXPECT_TRUE(Active("warningButton"));
  // The first true is the start-up check, the second the close with analytics at 0. The advert
  // network's list ends in true instead, because advertising stayed at 1.
  EXPECT_EQ(attribution().offlineChanges(), (std::vector<bool>{true, true}))
      << "offline: the attribution SDK follows analytics consent on every path";
  EXPECT_TRUE(attribution().IsOffline());
  EXPECT_EQ(UserConsents(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(log->Contains("Analytic Consent: False"));
  EXPECT_TRUE(log->Contains("Advertising Consent: True"));
  EXPECT_TRUE(log->Contains("Consent not granted"));
  log.reset();  // before its log goes with the runtime

  // The next start opens the screen again, showing what was stored.
  Restart();
  // The next start begins at page 0 even though the question was asked before, since one of the
  // two consents is still 0.
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"consent_screen_opened"});
  EXPECT_FALSE(Active("warningPanel")) << "hidden while the screen is shown";
  Tap("manageDataSettingsButton");
  Tap("page2NextButton");
  EXPECT_TRUE(ToggleShowsOff("analyticsToggleButton"));
  EXPECT_TRUE(ToggleShowsOn("advertisingToggleButton"));
}

// The mirror of the case above: advertising is refused and analytics kept, so attribution goes
// online while the advert network's consent stays false.
TEST_F(ConsentScreenTest, TheBannerReopensTheSettingsPageWithTheStoredToggles) {
  Tap("manageDataSettingsButton");
  Tap("page2NextButton");
  Tap("advertisingToggleButton");
  Tap("page3AcceptButton");
  Tap("iUnderstandButton");
  EXPECT_EQ(attribution().offlineChanges(), (std::vector<bool>{true, false})) << "online: analytics was granted";
  // Empties the recorder but leaves it attached. UserConsents reads the same list and so starts
  // afresh as well, while the attribution history is kept and grows to three entries by the end.
  events->custom.clear();
  visibility.clear();

  Tap("warningButton");
  // The banner's own click is reported before the opening it causes.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"consent_warning_clicked", "consent_screen_opened"}));
  EXPECT_EQ(Page(), 2);
  EXPECT_FALSE(Active("warningPanel"));
  EXPECT_EQ(visibility, std::vector<bool>{true});
  EXPECT_EQ(Volume(), 0.0f);
  EXPECT_TRUE(ToggleShowsOn("analyticsToggleButton"));
  EXPECT_TRUE(ToggleShowsOff("advertisingToggleButton"));

  Tap("advertisingToggleButton");
  Tap("page3AcceptButton");
  EXPECT_EQ(EventNames().back(), "consent_screen_closed");
  EXPECT_EQ(Params("page3_accept_button_clicked"), (EventParams{{"advertising_consent", true}, {"analytics_consent", true}}));
  EXPECT_EQ(Pref("AnalyticConsent"), 1);
  EXPECT_EQ(Pref("AdvertisingConsent"), 1);
  EXPECT_FALSE(Active("warningPanel")) << "both granted: the banner goes";
  EXPECT_EQ(UserConsents(), std::vector<bool>{true});
  EXPECT_EQ(attribution().offlineChanges(), (std::vector<bool>{true, false, false}));
}

// Advertising is switched off before going back, so the accept on page 1 has to override a refusal
// that is already stored.
TEST_F(ConsentScreenTest, BackThenAcceptOnPageOneGrantsBoth) {
  Tap("manageDataSettingsButton");
  Tap("page2NextButton");
  Tap("advertisingToggleButton");
  Tap("page3BackButton");
  EXPECT_EQ(Page(), 1);
  Tap("page2AcceptButton");
  EXPECT_EQ(Pref("AdvertisingConsent"), 1) << "page 1 accept turns both on";
  EXPECT_EQ(Pref("AnalyticConsent"), 1);
  EXPECT_EQ(Params("page2_accept_button_clicked"), (EventParams{{"advertising_consent", true}, {"analytics_consent", true}}));
  const auto names = EventNames();
  // Skips the first three events: the opening, manage_data_settings_clicked and
  // page2_next_button_clicked. The toggle tap adds no event, so the back button is at index 3.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 3, names.end()),
            (std::vector<std::string>{"page3_back_button_clicked", "page2_accept_button_clicked", "consent_screen_closed"}));
}

TEST_F(ConsentScreenTest, TheSettingsPanelsEntryOpensPageTwoAndLetMeFixReturnsThere) {
  // The screen is already open at page 0, so this call only moves it to another page.
  manager().DisplayConsentScreen(2);
  EXPECT_EQ(Page(), 2);
  Tap("analyticsToggleButton");
  Tap("page3AcceptButton");
  Tap("letMeFixMySettingsButton");
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(EventNames().back(), "let_me_fix_button_clicked");
  // ConsentAsked is written when the screen closes, unlike the toggles, which store at once; its
  // absence shows that going back to the settings did not count as an answer.
  EXPECT_FALSE(runtime->prefs.HasKey("ConsentAsked")) << "still open";
}

TEST_F(ConsentScreenTest, TheVolumeIsSavedWhenShownAndPutBackWhenHidden) {
  Restart("does-not-apply");
  runtime->volume.Set(0.5f);
  manager().DisplayConsentScreen(0);
  EXPECT_EQ(Volume(), 0.0f);
  // A second save here would record the muted 0, and closing would then put back 0 instead of 0.5.
  manager().DisplayConsentScreen(2);  // shown already: nothing saved again
  EXPECT_EQ(Page(), 2);
  // With both toggles still on, this accept closes the screen directly, without the warning page.
  Tap("page3AcceptButton");
  EXPECT_EQ(Volume(), 0.5f);
  std::size_t canvases = 0;
  for (const auto& root : world().roots()) canvases += root->name() == "DataCanvas";
  EXPECT_EQ(canvases, 1u) << "one canvas, made once";
}

TEST_F(ConsentScreenTest, PartnerLinksInListOrderOpenTheirAddresses) {
  Restart("does-not-apply");
  testing_support::TempDir assets;
  std::ofstream(assets.path() / "GDPRNetworkInfo.json")
      << R"([{"name": "Alpha Ads", "link": "https://alpha.example.com/privacy"},
             {"name": "Beta", "link": "http://beta.example.com/p?x=1"},
             {"name": "Gamma Media", "link": "https://gamma.example.com/"}])";
  // The list has to be loaded before the screen is displayed, since that is when the canvas is
  // made and its links are created.
  GDPRNetworkInfo::LoadAtStart(assets.path());
  manager().DisplayConsentScreen(0);
  engine::GameObject* parent = Find("networkLinkParent");
  ASSERT_EQ(parent->childCount(), 3u);
  const char* texts[] = {"Alpha Ads Privacy Policy", "Beta Privacy Policy", "Gamma Media Privacy Policy"};
  // Links are named by their place in the list, not by partner: "Beta" at index 1 becomes
  // networkLink1.
  for (std::size_t i = 0; i < 3; ++i) {
    engine::GameObject* link = parent->child(i);
    EXPECT_EQ(link->name(), "networkLink" + std::to_string(i));
    auto* text = link->GetComponent<engine::Text>();
    EXPECT_EQ(text->text, texts[i]);
    EXPECT_EQ(text->fontSize, 40);
    EXPECT_EQ(text->color, (engine::Color{8 / 255.0f, 69 / 255.0f, 120 / 255.0f, 1}));
    EXPECT_EQ(link->transform.localScale, engine::Vec3::One());
  }
  // The links are on page 1 while page 0 is shown, so the tap must be refused; the history of
  // three below confirms that it opened nothing.
  EXPECT_FALSE(RuntimeFixture::Tap("networkLink0").clicked) << "on a page not shown";
  Tap("manageDataSettingsButton");
  // Tapped as 2, 0, 1 rather than in list order, so the recorded addresses prove that each link
  // carries its own.
  for (const char* name : {"networkLink2", "networkLink0", "networkLink1"}) Tap(name);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://gamma.example.com/", "https://alpha.example.com/privacy", "http://beta.example.com/p?x=1"}));
  EXPECT_EQ(runtime->urls.History().size(), 3u);
}

TEST_F(ConsentScreenTest, TheShippedPartnerListIsWhatTheScreenShows) {
  // The file is read here independently and compared with the links that the launch built from the
  // app's own list.
  const auto partners = GDPRNetworkInfo::Load(std::filesystem::path(TOBIN_SOURCE_DIR) / "assets" / "GDPRNetworkInfo.json");
  manager().DisplayConsentScreen(1);
  engine::GameObject* parent = Find("networkLinkParent");
  ASSERT_EQ(parent->childCount(), partners.size());
  // Without this an empty list would match an empty parent, and the loop would pass without
  // checking a link.
  ASSERT_FALSE(partners.empty());
  for (std::size_t i = 0; i < partners.size(); ++i) {
    EXPECT_EQ(parent->child(i)->GetComponent<OpenHyperlinks>()->url, partners[i].link);
    // Tap fails on a covered or unreachable link, so this checks the layout as well as the
    // address.
    Tap("networkLink" + std::to_string(i));
  }
  EXPECT_EQ(opened.size(), partners.size()) << "every shipped link lies inside its list and can be tapped";
}

TEST_F(ConsentScreenTest, TheBannerAndTheLogoFollowTheSettings) {
  const engine::RectTransform* banner = &Find("warningBanner")->rect;
  EXPECT_EQ(banner->anchorMin.y, 0.8f) << "a new settings asset's anchor";
  EXPECT_EQ(banner->anchorMax.y, 0.8f);
  EXPECT_EQ(banner->anchoredPosition.y, 0.0f);
  EXPECT_EQ(Find("gameLogo")->GetComponent<engine::Image>()->sprite, nullptr) << "no logo configured";

  Restart("does-not-apply");
  // Set before the screen is displayed, so that the banner and logo of the new canvas take these
  // values.
  Analytics::settings.GDPRBannerAnchorY = 0.25f;
  Analytics::settings.GDPRBannerPosY = -40;
  Analytics::settings.GameLogo = "logo/tobin.png";
  manager().DisplayConsentScreen(0);
  // Looked up again because the earlier pointer led into the world that the restart destroyed.
  banner = &Find("warningBanner")->rect;
  // Both vertical anchors take the same value, which pins the banner to one line at a quarter of
  // the height; the position then shifts it by -40 from there.
  EXPECT_EQ(banner->anchorMin.y, 0.25f);
  EXPECT_EQ(banner->anchorMax.y, 0.25f);
  EXPECT_EQ(banner->anchoredPosition.y, -40.0f);
  EXPECT_EQ(banner->anchorMin.x, 0.0f) << "horizontal anchors as the template has them";
  EXPECT_EQ(banner->anchorMax.x, 1.0f);
  const engine::SpriteRef logo = Find("gameLogo")->GetComponent<engine::Image>()->sprite;
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->file, "logo/tobin.png");
}

TEST_F(ConsentScreenTest, ThePagesScrollToTheTopAndAnUnknownPageIsRefused) {
  manager().DisplayConsentScreen(1);
  auto* scroll = Find("advertisingScrollRect")->GetComponent<engine::ScrollRect>();
  // Scrolled to the bottom first, so the return to the top is a real change; setting the page that
  // is already shown must still reset it.
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NE(Find("advertisingScrollRectContent")->rect.anchoredPosition.y, 0.0f);
  Panel()->SetPage(1);
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  EXPECT_EQ(Find("advertisingScrollRectContent")->rect.anchoredPosition.y, 0.0f);
  engine::LogCapture log(runtime->log);
  // One past the last page: the call is logged and page 1 stays as it was.
  manager().DisplayConsentScreen(4);
  EXPECT_EQ(Page(), 1);
  EXPECT_TRUE(log.Contains("consent screen: there is no page 4; pages are 0 to 3"));
}

TEST_F(ConsentScreenTest, TheScreenFitsTheSafeAreaDownToTheBottomEdge) {
  Restart("does-not-apply");
  runtime->device.screenWidth = 1000;
  runtime->device.screenHeight = 2000;
  // On a 1000 by 2000 screen this gives a left edge of 50/1000 = 0.05, a right edge of 950/1000 =
  // 0.95, a bottom of 100/2000 = 0.05 and a top of 1900/2000 = 0.95. The consent screen replaces
  // the bottom with 0.
  runtime->device.safeArea = {50, 100, 900, 1800};
  manager().DisplayConsentScreen(0);
  const engine::RectTransform& rect = Find("consentScreen")->rect;
  EXPECT_EQ(rect.anchorMin, (engine::Vec2{0.05f, 0.0f})) << "the bottom inset is ignored without a banner";
  EXPECT_EQ(rect.anchorMax, (engine::Vec2{0.95f, 0.95f}));

  // Created inactive, because the fitting happens on enabling and bannerEnabled must be set by
  // then; with it the bottom inset of 0.05 is kept.
  engine::GameObject* other = world().CreateUIObject("bannerPanel", nullptr, engine::RectTransform::Fill(), false);
  other->AddComponent<ResolveNotch>()->bannerEnabled = true;
  other->SetActive(true);
  EXPECT_EQ(other->rect.anchorMin, (engine::Vec2{0.05f, 0.05f}));
  runtime->device.safeArea = {0, 0, 1000, 2000};
  // Changing the safe area alone does not refit the panel here; switching it off and on does.
  other->SetActive(false);
  other->SetActive(true);
  EXPECT_EQ(other->rect.anchorMin, (engine::Vec2{0, 0})) << "fitted again whenever enabled";
  EXPECT_EQ(other->rect.anchorMax, (engine::Vec2{1, 1}));
}

TEST_F(ConsentScreenTest, TheScreenCatchesEveryTapWhileShown) {
  // A button filling the screen stands for the game beneath. It is made after the consent canvas,
  // so a frame has to run before the canvas is back on top.
  engine::GameObject* game = world().CreateUIObject("btnGame", nullptr, engine::RectTransform::Fill());
  game->AddComponent<engine::Image>();
  int taps = 0;
  game->AddComponent<engine::Button>()->AddListener([&] { ++taps; });
  Frames(1);
  EXPECT_FALSE(RuntimeFixture::Tap("btnGame").clicked);
  Tap("page1AcceptButton");
  Tap("btnGame");
  // A count of exactly 1 also shows that the refused tap did not reach the listener.
  EXPECT_EQ(taps, 1) << "hidden, the screen lets taps through";
}

TEST_F(ConsentScreenTest, TheScreenStaysOverRootsMadeAfterItAndUnderTheDebugPanel) {
  Analytics::ShowABTestPanel();
  engine::GameObject* later = world().CreateUIObject("lateCanvas", nullptr, engine::RectTransform::Fill());
  later->AddComponent<engine::Image>();
  later->AddComponent<engine::Button>();
  // A later root lies over earlier ones, so the new canvas takes the tap until a frame has put the
  // roots back in order.
  EXPECT_NE(RuntimeFixture::Tap("page1AcceptButton").error, "") << "covered until the next frame";
  Frames(1);
  std::vector<std::string> order;
  for (const auto& root : world().roots()) order.push_back(root->name());
  // Listed from bottom to top: lateCanvas is the newest root, yet it ends below the consent
  // canvas, and the debug panel stays above both.
  EXPECT_EQ(order, (std::vector<std::string>{"TandemAdManager", "lateCanvas", "DataCanvas", "ABTestCanvas"}));
  // The debug panel lies over the consent screen, so it is hidden before the accept button is
  // tapped again.
  Analytics::HideABTestPanel();
  Frames(1);
  Tap("page1AcceptButton");
  EXPECT_EQ(Pref("ConsentAsked"), 1);
}

}  // namespace
}  // namespace Tandem
