/*
 * Carries the player's answer from the two toggles to the preferences store and the SDKs. Awake
 * prepares a hidden screen, reads earlier answers back through CheckConsent and only then binds
 * the buttons. Activating the object runs OnEnable, deactivating it OnDisable, and these share the
 * saved volume. A button tap either turns to another page or ends in SetUserConsent,
 * LogConsentEvent and HidePanel, in that order. The toggles are the working copy of the answer:
 * SetUserConsent stores them, and CheckConsent restores them and decides whether the banner shows.
 */
#include "sdk/consent/DataPermissionPanel.h"

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Sprite.h"
#include "engine/base/StaticState.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "sdk/adverts/AdManager.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/EventParams.h"
#include "sdk/consent/GDPRNetworkInfo.h"
#include "sdk/consent/OpenHyperlinks.h"
#include "sdk/analytics/SdkLog.h"
#include "sdk/consent/ToggleButton.h"

namespace Tandem {

bool DataPermissionPanel::isPanelActive = false;
// The volume OnEnable found, for OnDisable to give back; at 1.0 an OnDisable without an earlier
// OnEnable leaves full volume, not silence.
float DataPermissionPanel::oldVolume = 1.0f;

namespace {

// Exists for its initialiser, which registers the reset while the globals are set up; the value
// itself is not read here.
const bool kStaticsRegistered =
    engine::StaticState::Register("Tandem::DataPermissionPanel", &DataPermissionPanel::ResetStatics);

// Keys of answers already stored on devices: after a rename CheckConsent would find nothing under
// the new key and read 0.
constexpr const char* kAnalyticConsent = "AnalyticConsent";
constexpr const char* kAdvertisingConsent = "AdvertisingConsent";
constexpr const char* kConsentAsked = "ConsentAsked";
constexpr std::string_view kGameNamePlaceholder = "{GameName}";
// Channels run from 0 to 1; the float divisor matters, since 8 / 255 in integers is 0 instead of
// about 0.03.
constexpr engine::Color kLinkColour{8 / 255.0f, 69 / 255.0f, 120 / 255.0f, 1};

// The settings' logo: a picture of the built-in files, by its path; none for an empty path.
engine::SpriteRef LogoSprite(const std::string& path) {
  if (path.empty()) return nullptr;
  return std::make_shared<const engine::Sprite>(engine::Sprite{path, 0, 0, path, {}});
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// The search resumes behind the inserted text, so a replacement that contains `what` is not
// expanded again. `what` must not be empty: an empty string is found at every position and the
// loop would not end.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// An empty handle is skipped, so callers need not check whether the template supplied the object.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// Keep these values equal to the initialisers above. The runtime's own volume is not touched.
void DataPermissionPanel::ResetStatics() {
  isPanelActive = false;
  oldVolume = 1.0f;
}

void DataPermissionPanel::Awake() {
  // Hidden until the advert manager shows it; it was never shown, so no closing path runs.
  gameObject().SetActive(false);
  const TandemSettings& settings = Analytics::settings;  // loaded by Analytics::Init
  if (engine::Image* logo = gameLogo.get()) logo->sprite = LogoSprite(settings.GameLogo);
  SetActive(warningPanel, false);
  PlaceBanner(settings.GDPRBannerAnchorY, settings.GDPRBannerPosY);
  const std::string& productName = runtime().app.productName;
  for (const auto& label : textsWithGameName)
    if (engine::Text* text = label.get()) ReplaceAll(text->text, kGameNamePlaceholder, productName);
  // Both on is the state before the first answer; once the player has been asked, CheckConsent
  // replaces it with what was stored.
  SetToggle(analyticsToggleButton, true);
  SetToggle(advertisingToggleButton, true);
  SetupNetworks();
  // Runs after the banner was hidden above, because it may show it again, and before BindEvents,
  // so setting the toggles does not reach the handlers and creating the screen stores no consent.
  CheckConsent();
  BindEvents();
}

void DataPermissionPanel::OnEnable() {
  // Set before AdManager is told below, so IsPanelActive() already answers true during that call;
  // OnDisable keeps the same order with false.
  isPanelActive = true;
  SetActive(warningPanel, false);
  SetPage(0);
  Analytics::LogEvent("consent_screen_opened");
  // Must be read before the muting: the other way round 0 would be saved and OnDisable would leave
  // the app silent.
  oldVolume = runtime().volume.value();
  runtime().volume.Set(0);
  AdManager::ConsentScreenVisibilityChanged(true);
}

void DataPermissionPanel::OnDisable() {
  // Overwrites any volume change made while the screen was up: 0.8 on opening is 0.8 again on
  // closing.
  runtime().volume.Set(oldVolume);
  isPanelActive = false;
  AdManager::ConsentScreenVisibilityChanged(false);
}

void DataPermissionPanel::OnDestroy() { UnbindEvents(); }

void DataPermissionPanel::PlaceBanner(float anchorY, float posY) {
  engine::GameObject* panel = warningPanel.get();
  // The banner is found by position, so it has to stay the holder's first child.
  if (!panel || panel->childCount() == 0) return;
  engine::RectTransform& banner = panel->child(0)->rect;
  // Equal minimum and maximum anchors tie the banner to one height of the holder without
  // stretching it; the horizontal anchors stay as the template has them.
  banner.anchorMin.y = anchorY;
  banner.anchorMax.y = anchorY;
  banner.anchoredPosition.y = posY;
}

// Adds links without removing earlier ones, so a second call would double them; Awake is the one
// caller.
void DataPermissionPanel::SetupNetworks() {
  engine::GameObject* parent = networkLinkParent.get();
  if (!parent) return;
  const auto& partners = GDPRNetworkInfo::Entries();
  // kLinkColumns to a row, the rows sharing the parent's height: each link a finger's width tall.
  const std::size_t rows = (partners.size() + kLinkColumns - 1) / kLinkColumns;
  // The row count is rounded up: 5 partners in 2 columns give (5 + 2 - 1) / 2 = 3 rows. With no
  // partners it is 0, but then the loop body, which divides by it, does not run.
  for (std::size_t i = 0; i < partners.size(); ++i) {
    const float column = static_cast<float>(i % kLinkColumns), row = static_cast<float>(i / kLinkColumns);
    const float columns = static_cast<float>(kLinkColumns), rowCount = static_cast<float>(rows);
    engine::RectTransform rect;
    // Anchors grow upwards while rows count downwards, hence the "1 -". With 3 rows, link 3 is
    // column 1, row 1: from (0.5, 0.33) to (1, 0.67), the right half of the middle row.
    rect.anchorMin = {column / columns, 1 - (row + 1) / rowCount};
    rect.anchorMax = {(column + 1) / columns, 1 - row / rowCount};
    rect.sizeDelta = {0, 0};
    engine::GameObject* link = world().CreateUIObject("networkLink" + std::to_string(i), parent, rect);
    link->transform.localScale = engine::Vec3::One();
    auto* text = link->AddComponent<engine::Text>();
    text->text = partners[i].name + " Privacy Policy";
    text->color = kLinkColour;
    text->fontSize = kLinkFontSize;
    text->raycastTarget = true;  // the label itself is what the player taps
    link->AddComponent<OpenHyperlinks>()->url = partners[i].link;
  }
}

void DataPermissionPanel::SetPage(int pageNumber) {
  // The page count comes from the template's list, so with an empty list every number is refused
  // and the line reads "0 to -1".
  if (pageNumber < 0 || static_cast<std::size_t>(pageNumber) >= pages.size()) {
    SdkLog(LogLevel::ERROR, "consent screen: there is no page " + std::to_string(pageNumber) + "; pages are 0 to " +
                                std::to_string(static_cast<int>(pages.size()) - 1));
    return;
  }
  // Hiding all of them first means no record of the current page is needed.
  for (const auto& page : pages) SetActive(page, false);
  SetActive(pages[static_cast<std::size_t>(pageNumber)], true);
  if (engine::ScrollRect* scroll = advertisingScrollRect.get()) scroll->SetVerticalNormalizedPosition(1);
  if (engine::ScrollRect* scroll = analyticsScrollRect.get()) scroll->SetVerticalNormalizedPosition(1);
}

// ---- pages ----

void DataPermissionPanel::Page1AcceptAndContinue() {
  // SetUserConsent reads the toggles, not the button that was tapped, so accepting has to turn
  // both on first.
  SetToggle(analyticsToggleButton, true);
  SetToggle(advertisingToggleButton, true);
  SetUserConsent();
  LogConsentEvent("page1_accept_button_clicked");
  HidePanel();
}

void DataPermissionPanel::OpenExplanationPage() {
  Analytics::LogEvent("manage_data_settings_clicked");
  SetPage(1);
}

void DataPermissionPanel::Page2AcceptAndContinue() {
  // Overrides a choice made on the settings page: analytics switched off there, then Back and
  // Accept here, is stored as granted.
  SetToggle(analyticsToggleButton, true);
  SetToggle(advertisingToggleButton, true);
  SetUserConsent();
  LogConsentEvent("page2_accept_button_clicked");
  HidePanel();
}

void DataPermissionPanel::Page2Next() {
  Analytics::LogEvent("page2_next_button_clicked");
  SetPage(2);
}

void DataPermissionPanel::Page3Back() {
  Analytics::LogEvent("page3_back_button_clicked");
  SetPage(1);
}

void DataPermissionPanel::Page3AcceptOrAskAgain() {
  // Only two granted consents close the screen from here. Advertising on and analytics off leads
  // to the warning page, and the SDKs hear nothing until UnderstandAndContinue.
  isAdvertisingActive = AdvertisingToggleOn();
  isAnalyticsActive = AnalyticsToggleOn();
  if (isAdvertisingActive && isAnalyticsActive) return Page3AcceptAndContinue();
  Analytics::LogEvent("page3_accept_without_consent");
  SetPage(3);
}

void DataPermissionPanel::Page3AcceptAndContinue() {
  SetUserConsent();
  LogConsentEvent("page3_accept_button_clicked");
  HidePanel();
}

void DataPermissionPanel::UnderstandAndContinue() {
  // Takes the toggles as they stand, at least one of them off, so CheckConsent in HidePanel brings
  // up the banner.
  SetUserConsent();
  LogConsentEvent("i_understand_button_clicked");
  HidePanel();
}

void DataPermissionPanel::LetMeFix() {
  Analytics::LogEvent("let_me_fix_button_clicked");
  SetPage(2);
}

void DataPermissionPanel::ReopenPanel() {
  Analytics::LogEvent("consent_warning_clicked");
  SetActive(warningPanel, false);
  gameObject().SetActive(true);  // shows page 0 and mutes
  // Has to follow the activation, since OnEnable turns to page 0 and would undo an earlier call.
  SetPage(2);
}

// ---- toggles and consent ----

void DataPermissionPanel::OnToggleAnalytic(bool isOn) {
  // Stores the choice but does not pass it to the SDKs, which is left to SetUserConsent.
  // ConsentAsked stays as it is, so if the app stops before the first close, CheckConsent ignores
  // this value at the next start.
  isAnalyticsActive = isOn;
  if (engine::Toggle* toggle = analyticsToggleButton.get())
    if (auto* look = toggle->GetComponent<ToggleButton>()) look->ToggleState(isOn);
  runtime().prefs.SetInt(kAnalyticConsent, isOn ? 1 : 0);
}

void DataPermissionPanel::OnToggleAdvertising(bool isOn) {
  // The same steps as OnToggleAnalytic with the other toggle and key; keep the two alike.
  isAdvertisingActive = isOn;
  if (engine::Toggle* toggle = advertisingToggleButton.get())
    if (auto* look = toggle->GetComponent<ToggleButton>()) look->ToggleState(isOn);
  runtime().prefs.SetInt(kAdvertisingConsent, isOn ? 1 : 0);
}

// Writes both keys itself because toggles left at their defaults were set before binding, so no
// handler has stored them.
void DataPermissionPanel::SetUserConsent() {
  const bool advertising = AdvertisingToggleOn();
  const bool analytics = AnalyticsToggleOn();
  runtime().prefs.SetInt(kAdvertisingConsent, advertising ? 1 : 0);
  runtime().prefs.SetInt(kAnalyticConsent, analytics ? 1 : 0);
  runtime().log.Write(engine::Severity::Info, std::string("Analytic Consent: ") + TrueFalse(analytics));
  runtime().log.Write(engine::Severity::Info, std::string("Advertising Consent: ") + TrueFalse(advertising));
  // The attribution SDK follows analytics consent, as the start-up check has it.
  Analytics::SetHasUserConsent(analytics);
  AdManager::SetHasUserConsent(advertising);
}

void DataPermissionPanel::HidePanel() {
  // Comes before CheckConsent, which restores answers and shows the banner only once this is 1.
  // SetUserConsent must have run by now, or a missing key would be read back as a refusal.
  runtime().prefs.SetInt(kConsentAsked, 1);
  Analytics::LogEvent("consent_screen_closed");
  CheckConsent();
  // Last, as it triggers OnDisable, which restores the sound and informs AdManager.
  gameObject().SetActive(false);
}

void DataPermissionPanel::CheckConsent() {
  engine::PrefsStore& prefs = runtime().prefs;
  const bool asked = prefs.GetInt(kConsentAsked, 0) == 1;
  if (asked) {
    // A missing key counts as refused. On a bound screen this also runs the toggle handlers, which
    // write back the value just read.
    SetToggle(analyticsToggleButton, prefs.GetInt(kAnalyticConsent, 0) == 1);
    SetToggle(advertisingToggleButton, prefs.GetInt(kAdvertisingConsent, 0) == 1);
  }
  runtime().log.Write(engine::Severity::Info, std::string("Analytic Consent: ") + TrueFalse(AnalyticsToggleOn()));
  runtime().log.Write(engine::Severity::Info, std::string("Advertising Consent: ") + TrueFalse(AdvertisingToggleOn()));
  isAdvertisingActive = AdvertisingToggleOn();
  isAnalyticsActive = AnalyticsToggleOn();
  // Needed during Awake, when no handler is bound yet to bring the toggles' looks in line.
  ShowToggles();
  if (isAdvertisingActive && isAnalyticsActive) {
    runtime().log.Write(engine::Severity::Info, "Consent granted");
    SetActive(warningPanel, false);
  } else if (!asked) {
    runtime().log.Write(engine::Severity::Info, "Consent not complete yet");
  } else {
    runtime().log.Write(engine::Severity::Info, "Consent not granted");
    // With analytics stored as 1 and advertising as 0, for example, the player ends here.
    SetActive(warningPanel, true);
  }
}

void DataPermissionPanel::LogConsentEvent(const char* eventName) const {
  const EventParams parameters{{"advertising_consent", AdvertisingToggleOn()}, {"analytics_consent", AnalyticsToggleOn()}};
  Analytics::LogEvent(eventName, &parameters);
}

void DataPermissionPanel::ShowToggles() {
  for (const auto* ref : {&analyticsToggleButton, &advertisingToggleButton})
    if (engine::Toggle* toggle = ref->get())
      if (auto* look = toggle->GetComponent<ToggleButton>()) look->ToggleState(toggle->isOn);
}

// A missing toggle counts as off, so it cannot pass for a consent; AdvertisingToggleOn follows the
// same rule.
bool DataPermissionPanel::AnalyticsToggleOn() const {
  const engine::Toggle* toggle = analyticsToggleButton.get();
  return toggle && toggle->isOn;
}

bool DataPermissionPanel::AdvertisingToggleOn() const {
  const engine::Toggle* toggle = advertisingToggleButton.get();
  return toggle && toggle->isOn;
}

// Setting a toggle tells its listeners, as a tap would: once bound, the screen's own handler stores it.
void DataPermissionPanel::SetToggle(const engine::Ref<engine::Toggle>& toggle, bool on) {
  if (engine::Toggle* t = toggle.get()) t->SetIsOn(on);
}

// ---- binding ----

namespace {

using Handler = void (DataPermissionPanel::*)();

// The listener keeps copies of the handle and the member pointer, because the arguments are gone
// by the time of a tap.
void Bind(const engine::Ref<engine::Button>& button, const engine::Ref<DataPermissionPanel>& self, Handler handler) {
  if (engine::Button* b = button.get()) b->AddListener([self, handler] {
    if (DataPermissionPanel* panel = self.get()) (panel->*handler)();
  });
}

}  // namespace

// Run once per screen: listeners are added, not replaced, so a second call would handle each tap
// twice.
void DataPermissionPanel::BindEvents() {
  const engine::Ref<DataPermissionPanel> self = RefTo(this);
  Bind(page1AcceptButton, self, &DataPermissionPanel::Page1AcceptAndContinue);
  Bind(manageDataSettingsButton, self, &DataPermissionPanel::OpenExplanationPage);
  Bind(page2AcceptButton, self, &DataPermissionPanel::Page2AcceptAndContinue);
  Bind(page2NextButton, self, &DataPermissionPanel::Page2Next);
  // Goes through the check for two consents, not straight to Page3AcceptAndContinue.
  Bind(page3AcceptButton, self, &DataPermissionPanel::Page3AcceptOrAskAgain);
  Bind(page3BackButton, self, &DataPermissionPanel::Page3Back);
  Bind(iUnderstandButton, self, &DataPermissionPanel::UnderstandAndContinue);
  Bind(letMeFixMySettingsButton, self, &DataPermissionPanel::LetMeFix);
  Bind(warningButton, self, &DataPermissionPanel::ReopenPanel);
  if (engine::Toggle* toggle = analyticsToggleButton.get()) toggle->AddListener([self](bool isOn) {
    if (DataPermissionPanel* panel = self.get()) panel->OnToggleAnalytic(isOn);
  });
  if (engine::Toggle* toggle = advertisingToggleButton.get()) toggle->AddListener([self](bool isOn) {
    if (DataPermissionPanel* panel = self.get()) panel->OnToggleAdvertising(isOn);
  });
}

// The screen alone handles these buttons. A toggle cannot drop one listener; its handlers read the
// screen through a handle that is empty once the screen is gone, so they fall silent with it.
void DataPermissionPanel::UnbindEvents() {
  // A button newly bound in BindEvents belongs in this list too, or its listener stays behind.
  for (const auto* button : {&page1AcceptButton, &manageDataSettingsButton, &page2AcceptButton, &page2NextButton,
                             &page3AcceptButton, &page3BackButton, &iUnderstandButton, &letMeFixMySettingsButton,
                             &warningButton})
    if (engine::Button* b = button->get()) b->RemoveAllListeners();
}

}  // namespace Tandem
