#pragma once
#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

// Toggle: a tap flips isOn and tells its listeners the new value.
class Toggle : public Selectable {
 public:
  bool isOn = false;
  void AddListener(std::function<void(bool)> handler) { onValueChanged_.push_back(std::move(handler)); }
  void SetIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    auto handlers = onValueChanged_;
    for (auto& h : handlers) h(isOn);
  }
  void Click() override { SetIsOn(!isOn); }

 private:
  std::vector<std::function<void(bool)>> onValueChanged_;
};

}  // namespace engine
