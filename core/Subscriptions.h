#pragma once
// Subscriptions: a listener's channel joins, written once and left together.
//
//   class LevelManager : public engine::Component {
//     core::Subscriptions subscriptions_{*this};  // leaves right after OnDestroy
//     void Awake() override { subscriptions_.Join<&LevelManager::OnEndStages>(StageManager::OnEndStages, this); }
//   };
//
// As a member of a component it leaves every channel it joined right after the component's
// OnDestroy, so a join can never lack its leave. Without an owner component it leaves in its
// destructor. Leaving follows the channel rule (the last entry with the same listener and method),
// latest join first. Main thread only, like the channels.
#include <functional>
#include <vector>

#include "engine/base/Channel.h"
#include "engine/scene/Component.h"

namespace core {

class Subscriptions {
 public:
  Subscriptions() = default;
  explicit Subscriptions(engine::Component& owner) {
    owner.AtDestroy([this] { LeaveAll(); });
  }
  ~Subscriptions() { LeaveAll(); }
  Subscriptions(const Subscriptions&) = delete;
  Subscriptions& operator=(const Subscriptions&) = delete;

  template <auto Method, class T, class... Args>
  void Join(engine::Channel<Args...>& channel, T* listener) {
    channel.template Join<Method>(listener);
    leaves_.push_back([&channel, listener] { channel.template Leave<Method>(listener); });
  }

  void LeaveAll() {
    while (!leaves_.empty()) {
      auto leave = std::move(leaves_.back());
      leaves_.pop_back();
      leave();
    }
  }
  std::size_t size() const { return leaves_.size(); }

 private:
  std::vector<std::function<void()>> leaves_;
};

}  // namespace core
