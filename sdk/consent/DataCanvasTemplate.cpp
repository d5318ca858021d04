/*
 * Builds the consent canvas in code: a full-size screen with four pages, and a warning banner
 * beside it. BuildDataCanvas creates the canvas and the DataPermissionPanel, then passes that
 * panel to one builder per page, and each builder stores the widgets it creates in the panel's
 * fields. The builders set up layout and wording only; no button or toggle gets a handler here.
 * Positions are fractions of the parent's rectangle, with y growing upwards, while font sizes and
 * sizeDelta are in layout units.
 */
#include "sdk/consent/DataCanvasTemplate.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/scene/LayoutUnit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "sdk/consent/DataPermissionPanel.h"
#include "sdk/screens/ResolveNotch.h"
#include "sdk/screens/StayOnTop.h"
#include "sdk/screens/TemplateWidgets.h"
#include "sdk/consent/ToggleButton.h"

namespace Tandem {

namespace {

using namespace widgets;

constexpr engine::Color kPageColour{0.97f, 0.97f, 0.97f, 1};
constexpr engine::Color kTextColour{0.1f, 0.1f, 0.1f, 1};
constexpr engine::Color kOnColour{0.2f, 0.7f, 0.3f, 1};
constexpr engine::Color kOffColour{0.6f, 0.6f, 0.6f, 1};
constexpr engine::Color kSecondaryButton{0.38f, 0.4f, 0.45f, 1};  // white on it reads at 4.5:1

// The two buttons at the foot of every page: the main one above, the other below it.
engine::Button* MainButton(engine::World& world, const char* name, engine::GameObject* page, const char* text) {
  // Covers heights 0.13 to 0.21, while the second button covers 0.03 to 0.11, which leaves a gap
  // of 0.02 between them. Page content has to stay above 0.21 to keep clear of both.
  return ButtonWithLabel(world, name, page, Span({0.1f, 0.13f}, {0.9f, 0.21f}), text);
}
engine::Button* SecondButton(engine::World& world, const char* name, engine::GameObject* page, const char* text) {
  // The grey sets it apart from the main button, which uses the default colour of ButtonWithLabel.
  return ButtonWithLabel(world, name, page, Span({0.1f, 0.03f}, {0.9f, 0.11f}), text, kSecondaryButton);
}

// A scroll view over a long text; its content is taller than the view, so it really scrolls.
engine::ScrollRect* LongText(engine::World& world, const std::string& name, engine::GameObject* page,
                             const engine::RectTransform& rect, const std::string& text, DataPermissionPanel& panel) {
  engine::GameObject* view = Panel(world, name, page, rect);
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  // Both anchors lie on the view's top edge, so the content is as wide as the view and takes its
  // height from sizeDelta alone. With the pivot at the top, its 1200 units hang downwards. At the
  // reference height of 2340 units the taller of the two views is 0.27 * 2340, about 632 units, so
  // there is always a part to scroll to.
  engine::RectTransform contentRect = Span({0, 1}, {1, 1});
  contentRect.pivot = {0.5f, 1};
  contentRect.sizeDelta = {0, 1200};
  engine::GameObject* content = Panel(world, name + "Content", view, contentRect);
  scroll->content = content;
  // From the top of the content down, so the text begins where the view does.
  engine::Text* label = Label(world, name + "Text", content, Span({0, 0}, {1, 1}), text, 36, kTextColour);
  label->alignment = engine::TextAnchor::UpperCenter;
  // Every label whose text contains {GameName} is listed in textsWithGameName. A new text with
  // that placeholder must be added too, as the label is built with the placeholder still in it.
  panel.textsWithGameName.push_back(label);
  return scroll;
}

// Builds one consent row: a Toggle and a ToggleButton on the same object, with the label on the
// left and the state marks on the right. It sets no initial state for the toggle.
engine::Toggle* ConsentToggle(engine::World& world, const std::string& name, engine::GameObject* page,
                              const engine::RectTransform& rect, const char* text) {
  engine::GameObject* object = Backdrop(world, name, page, rect, {1, 1, 1, 1}, true);
  auto* toggle = object->AddComponent<engine::Toggle>();
  auto* look = object->AddComponent<ToggleButton>();
  Label(world, name + "Label", object, Span({0.03f, 0}, {0.75f, 1}), text, 44, kTextColour);
  // The on and off marks fill the same rectangle, so they are meant to be seen one at a time. They
  // start at 0.8 of the width, clear of the label, which ends at 0.75.
  look->onObject = Backdrop(world, name + "On", object, Span({0.8f, 0.2f}, {0.97f, 0.8f}), kOnColour, false);
  look->offObject = Backdrop(world, name + "Off", object, Span({0.8f, 0.2f}, {0.97f, 0.8f}), kOffColour, false);
  return toggle;
}

// Creates a full-size page and appends it to panel.pages. The index only goes into the object's
// name and the first-page test; the position in the list comes from the order of the calls, so
// pages must be built in the order 0, 1, 2, 3 for the two to agree.
engine::GameObject* Page(engine::World& world, int index, engine::GameObject* screen, DataPermissionPanel& panel) {
  engine::GameObject* page = Panel(world, "pages" + std::to_string(index), screen, Span({0, 0}, {1, 1}), index == 0);
  panel.pages.push_back(page);
  return page;
}

// Welcome page: accept at once, or go on to manage the data settings.
void BuildFirstPage(engine::World& world, engine::GameObject* screen, DataPermissionPanel& panel) {
  engine::GameObject* page = Page(world, 0, screen, panel);
  // Only the image's place is made here, a plain white area; the panel keeps the Image component
  // so that a picture can be set on it later.
  panel.gameLogo = Backdrop(world, "gameLogo", page, Span({0.3f, 0.72f}, {0.7f, 0.92f}), {1, 1, 1, 1}, false)
                       ->GetComponent<engine::Image>();
  panel.textsWithGameName.push_back(
      Label(world, "page1Title", page, Span({0.05f, 0.62f}, {0.95f, 0.7f}), "Welcome to {GameName}!", 56, kTextColour));
  panel.textsWithGameName.push_back(Label(world, "page1Text", page, Span({0.05f, 0.3f}, {0.95f, 0.6f}),
                                          "{GameName} and its partners use data from your device to show you "
                                          "adverts that suit you and to learn how the game is played. Tap "
                                          "\"Accept\" to agree, or manage your data settings.",
                                          40, kTextColour));
  panel.page1AcceptButton = MainButton(world, "page1AcceptButton", page, "Accept");
  panel.manageDataSettingsButton = SecondButton(world, "manageDataSettingsButton", page, "Manage data settings");
}

// Explanation page, stacked from the top: title, two scrolling texts, the area for network links,
// then the buttons. The blocks lie only 0.01 apart (the advertising text ends at 0.62, the
// analytics text starts at 0.61), so making one taller means moving its neighbours.
void BuildExplanationPage(engine::World& world, engine::GameObject* screen, DataPermissionPanel& panel) {
  engine::GameObject* page = Page(world, 1, screen, panel);
  panel.textsWithGameName.push_back(Label(world, "page2Title", page, Span({0.05f, 0.9f}, {0.95f, 0.97f}),
                                          "How {GameName} uses your data", 52, kTextColour));
  panel.advertisingScrollRect = LongText(world, "advertisingScrollRect", page, Span({0.05f, 0.62f}, {0.95f, 0.89f}),
                                         "Advertising: {GameName} is free because of adverts. Our advertising "
                                         "partners use your device's advertising identifier to choose adverts "
                                         "that interest you and to count how often you see them.",
                                         panel);
  panel.analyticsScrollRect = LongText(world, "analyticsScrollRect", page, Span({0.05f, 0.41f}, {0.95f, 0.61f}),
                                       "Analytics: {GameName} records how you play (levels, adverts watched, "
                                       "sessions) to make the game better. Attribution tells us how you found it.",
                                       panel);
  // Left empty here; it only reserves the space between the analytics text and the buttons.
  panel.networkLinkParent = Panel(world, "networkLinkParent", page, Span({0.05f, 0.22f}, {0.95f, 0.4f}));
  panel.page2AcceptButton = MainButton(world, "page2AcceptButton", page, "Accept");
  panel.page2NextButton = SecondButton(world, "page2NextButton", page, "Next");
}

// Settings page with one toggle for each kind of consent. Widget names count pages from 1 while
// the list counts from 0, so page3AcceptButton belongs to the page at index 2.
void BuildSettingsPage(engine::World& world, engine::GameObject* screen, DataPermissionPanel& panel) {
  engine::GameObject* page = Page(world, 2, screen, panel);
  // Not added to textsWithGameName, because the title has no placeholder.
  Label(world, "page3Title", page, Span({0.05f, 0.85f}, {0.95f, 0.95f}), "Your data settings", 56, kTextColour);
  panel.analyticsToggleButton =
      ConsentToggle(world, "analyticsToggleButton", page, Span({0.08f, 0.62f}, {0.92f, 0.72f}), "Analytics");
  panel.advertisingToggleButton =
      ConsentToggle(world, "advertisingToggleButton", page, Span({0.08f, 0.48f}, {0.92f, 0.58f}), "Personalised adverts");
  panel.page3AcceptButton = MainButton(world, "page3AcceptButton", page, "Accept");
  panel.page3BackButton = SecondButton(world, "page3BackButton", page, "Back");
}

// Warning page about the effects of refusing consent: the main button acknowledges it, the second
// offers a way back to the settings.
void BuildWarningPage(engine::World& world, engine::GameObject* screen, DataPermissionPanel& panel) {
  engine::GameObject* page = Page(world, 3, screen, panel);
  panel.textsWithGameName.push_back(Label(world, "page4Text", page, Span({0.05f, 0.4f}, {0.95f, 0.85f}),
                                          "Without your consent {GameName} shows adverts that may not interest "
                                          "you, and we cannot learn how to make the game better. You can change "
                                          "this at any time in the settings.",
                                          44, kTextColour));
  panel.iUnderstandButton = MainButton(world, "iUnderstandButton", page, "I understand");
  panel.letMeFixMySettingsButton = SecondButton(world, "letMeFixMySettingsButton", page, "Let me fix my settings");
}

// The banner's holder is a child of the canvas and not of the consent screen, so it can stay
// visible while the screen object is inactive.
void BuildWarningBanner(engine::World& world, engine::GameObject* canvas, DataPermissionPanel& panel) {
  engine::GameObject* holder = Panel(world, "warningPanel", canvas, Span({0, 0}, {1, 1}));
  panel.warningPanel = holder;
  // Both anchors are at height 0.8, so the band has no height of its own and sizeDelta gives it
  // 160 units, whatever the proportions of the screen.
  engine::RectTransform bannerRect = Span({0, 0.8f}, {1, 0.8f});
  bannerRect.sizeDelta = {0, 160};
  engine::GameObject* banner = Backdrop(world, "warningBanner", holder, bannerRect, {0.95f, 0.75f, 0.2f, 1}, false);
  panel.warningButton = ButtonWithLabel(world, "warningButton", banner, Span({0.02f, 0.1f}, {0.98f, 0.9f}),
                                        "Your data settings are incomplete. Tap to review them.", {0.85f, 0.5f, 0.1f, 1});
}

}  // namespace

engine::GameObject* BuildDataCanvas(engine::World& world, engine::GameObject* parent) {
  engine::GameObject* canvas = Panel(world, "DataCanvas", parent, Span({0, 0}, {1, 1}));
  // Laid out for the reference phone: its sizes and letters keep their share of any other screen.
  canvas->AddComponent<engine::LayoutUnit>()->pixelsPerUnit = engine::FitUnit(world.screen(), {1080, 2340});
  // Takes its sorting order from the constant that StayOnTop keeps for the consent screen.
  canvas->AddComponent<StayOnTop>()->sortingOrder = StayOnTop::kConsentScreen;
  engine::GameObject* screen = Backdrop(world, "consentScreen", canvas, Span({0, 0}, {1, 1}), kPageColour, true);
  // The component is attached before any page exists, and its widget fields are filled by the
  // builders below. Code that runs as it is attached cannot count on them.
  auto* panel = screen->AddComponent<DataPermissionPanel>();
  panel->networkFont = "DejaVu Sans";
  screen->AddComponent<ResolveNotch>()->bannerEnabled = false;
  // Keep this order: each page builder appends to panel.pages, and the position there is the
  // page's number.
  BuildFirstPage(world, screen, *panel);
  BuildExplanationPage(world, screen, *panel);
  BuildSettingsPage(world, screen, *panel);
  BuildWarningPage(world, screen, *panel);
  BuildWarningBanner(world, canvas, *panel);
  return canvas;
}

}  // namespace Tandem
