#pragma once
// OpenHyperlinks: a tappable text that opens `url` outside the app when the player taps it, through
// the application's address opener (http, https and mailto only; every address asked for is
// recorded by the opener, opened or not). It takes taps as a widget does, so a covered or hidden
// link cannot be tapped.
#include <string>

#include "engine/ui/Selectable.h"

namespace Tandem {

class OpenHyperlinks : public engine::Selectable {
 public:
  std::string url;

  void Click() override;
};

}  // namespace Tandem
