#pragma once
// AdvertOverlay: the test-advert network's adverts as a player sees them — a full-screen page over
// the game while the network has an advert on screen, with the format, the unit and the network,
// what the scripted player does under the current show policy, and a countdown in the close
// button that ends when the network ends the advert (the policy decides when; the player's close is
// the network's "close-early"). Taps while it shows never reach the game.
//
// It learns which advert shows from the network's journal lines ("show" carries the policy,
// "displayed" starts the countdown) and whether one shows from the network itself.
#include <optional>
#include <string>

#include "window/OverlayPainter.h"
#include "engine/services/DeviceProfile.h"
#include "platform/Journal.h"
#include "platform/TestAdNetwork.h"

namespace app::window {

class AdvertOverlay {
 public:
  // A journal line of the run, with the unscaled time of the frame it came in.
  void Note(const platform::Journal::Line& line, double unscaledNow);
  bool Showing(const platform::TestAdNetwork& ads) const { return ads.IsShowing(); }
  // Seconds until the network ends the advert on screen; nothing before it is displayed.
  std::optional<double> Remaining(const platform::TestAdNetwork& ads, double unscaledNow) const;
  void Draw(const OverlayPainter& painter, const PhoneView& view, const engine::DeviceProfile& device,
            const platform::TestAdNetwork& ads, double unscaledNow) const;

 private:
  std::string unit_, format_, network_, policy_;
  std::optional<double> displayedAt_;
};

}  // namespace app::window
