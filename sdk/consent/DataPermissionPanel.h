#pragma once
// DataPermissionPanel: the consent screen, on the screen object inside the "DataCanvas" template.
// It asks for two separate consents, advertising and analytics, on four pages — 0 first, 1
// explanation, 2 settings (the two toggles), 3 warning — stores them in the preferences store
// ("AdvertisingConsent", "AnalyticConsent": 1 granted, 0 not; "ConsentAsked" = 1 from the first
// close on), passes them to the attribution SDK (offline unless analytics is granted, as at start) and to the
// advert manager (AdManager::SetHasUserConsent with the advertising consent), and, while consent is incomplete after the first close, shows the warning banner,
// whose button reopens the screen at its settings page.
//
// Lifecycle:
// - Creation (the template's instantiation; the screen object is active in the template): the
//   screen hides itself at once — it never was shown, so no "closed" path runs — shows the settings'
//   logo, hides and places the banner (its first child's vertical anchors at GDPRBannerAnchorY, its
//   vertical offset GDPRBannerPosY), writes the product name into every "{GameName}", turns both
//   toggles on, adds one link per partner of GDPRNetworkInfo under `networkLinkParent` ("name
//   Privacy Policy", colour 8, 69, 120, size 40), runs CheckConsent and binds the buttons.
// - Shown (its object activated, see ConsentScreen::DisplayConsentScreen): IsPanelActive, the
//   banner hidden, page 0, the "consent_screen_opened" event, the master volume saved and set to 0,
//   and AdManager::ConsentScreenVisibilityChanged(true).
// - Hidden: the saved master volume back, IsPanelActive false, ConsentScreenVisibilityChanged(false).
// - It is never destroyed while the app runs; destruction unbinds the buttons.
//
// Consent events are custom analytics events; the four accept/understand events carry the toggles'
// states then as "advertising_consent" and "analytics_consent" (booleans). Debug lines have no
// severity and are always written. Main thread only.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
class GameObject;
class Image;
class ScrollRect;
class Text;
class Toggle;
}  // namespace engine

namespace Tandem {

class DataPermissionPanel : public engine::Component {
 public:
  engine::Ref<engine::Button> page1AcceptButton;
  engine::Ref<engine::Button> manageDataSettingsButton;
  engine::Ref<engine::Button> page2AcceptButton;
  engine::Ref<engine::Button> page2NextButton;
  engine::Ref<engine::Button> page3AcceptButton;
  engine::Ref<engine::Button> page3BackButton;
  engine::Ref<engine::Button> iUnderstandButton;
  engine::Ref<engine::Button> letMeFixMySettingsButton;
  engine::Ref<engine::Toggle> analyticsToggleButton;
  engine::Ref<engine::Toggle> advertisingToggleButton;
  std::vector<engine::Ref<engine::Text>> textsWithGameName;
  std::vector<engine::Ref<engine::GameObject>> pages;
  engine::Ref<engine::GameObject> warningPanel;
  engine::Ref<engine::Button> warningButton;
  engine::Ref<engine::Image> gameLogo;
  engine::Ref<engine::ScrollRect> advertisingScrollRect;
  engine::Ref<engine::ScrollRect> analyticsScrollRect;
  // The partner links' font, by name. The engine's labels have one font, so it is kept, not applied.
  std::string networkFont;
  engine::Ref<engine::GameObject> networkLinkParent;
  bool isAnalyticsActive = false;
  bool isAdvertisingActive = false;

  static bool IsPanelActive() { return isPanelActive; }
  // Puts the two statics back as a new process has them (on the engine's static-state list).
  static void ResetStatics();

  // Shows page n (0 to 3) alone and scrolls both scroll views to the top. Any other n is refused
  // with an ERROR line, leaving the pages as they are.
  void SetPage(int pageNumber);

  // Button handlers.
  void Page1AcceptAndContinue();
  void Page2AcceptAndContinue();
  void OpenExplanationPage();
  void Page2Next();
  void Page3Back();
  void Page3AcceptOrAskAgain();
  void LetMeFix();
  void UnderstandAndContinue();
  void ReopenPanel();
  // Toggle handlers: keep the state, show it and store the consent at once.
  void OnToggleAnalytic(bool isOn);
  void OnToggleAdvertising(bool isOn);

  // Each partner link's font size, and how many links share a row under networkLinkParent.
  static constexpr float kLinkFontSize = 40;
  static constexpr std::size_t kLinkColumns = 2;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static bool isPanelActive;  // initial false
  static float oldVolume;     // initial 1.0

  void SetupNetworks();
  void CheckConsent();
  void SetUserConsent();
  void HidePanel();
  void BindEvents();
  void UnbindEvents();
  void Page3AcceptAndContinue();
  void LogConsentEvent(const char* eventName) const;
  void PlaceBanner(float anchorY, float posY);
  void ShowToggles();
  bool AnalyticsToggleOn() const;
  bool AdvertisingToggleOn() const;
  void SetToggle(const engine::Ref<engine::Toggle>& toggle, bool on);
};

}  // namespace Tandem
