#pragma once
// The consent screen's template "DataCanvas", built in code (found by name through SdkTemplates):
//
//   DataCanvas                     full screen, no graphic of its own; StayOnTop (over the scene)
//     consentScreen                DataPermissionPanel, ResolveNotch (fitted to the safe area, down
//                                  to the bottom edge), an opaque backdrop that catches every tap
//       pages0                     first page: gameLogo, texts, page1AcceptButton, manageDataSettingsButton
//       pages1                     explanation: advertisingScrollRect, analyticsScrollRect (long texts),
//                                  networkLinkParent (the partner links), page2AcceptButton, page2NextButton
//       pages2                     settings: analyticsToggleButton, advertisingToggleButton (each a Toggle
//                                  with its ToggleButton look), page3AcceptButton, page3BackButton
//       pages3                     warning: iUnderstandButton, letMeFixMySettingsButton
//     warningPanel                 the banner's holder, full screen, lets taps through
//       warningBanner              the banner (placed by the screen), holding warningButton
//
// Every object's name is unique in the template, so each is reached by its bare name. The texts
// that name the game carry "{GameName}", which the screen replaces on creation.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace Tandem {

engine::GameObject* BuildDataCanvas(engine::World& world, engine::GameObject* parent);

}  // namespace Tandem
