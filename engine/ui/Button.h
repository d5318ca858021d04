#pragma once
#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

// Button: calls its click handlers in the order added.
class Button : public Selectable {
 public:
  void AddListener(std::function<void()> handler) { onClick_.push_back(std::move(handler)); }
  void RemoveAllListeners() { onClick_.clear(); }
  void Click() override {
    auto handlers = onClick_;  // a handler may change the list
    for (auto& h : handlers) h();
  }

 private:
  std::vector<std::function<void()>> onClick_;
};

}  // namespace engine
