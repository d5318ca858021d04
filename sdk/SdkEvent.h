#pragma once
// SdkEvent<Args...>: a static event of the SDK (the advert manager's OnRewardedVideoAvailable,
// OnConsentScreenVisibilityChanged, OnMediationReady) that game code subscribes handlers to.
//
//   AdManager::OnRewardedVideoAvailable.Add<&RewardButton::OnRewardedVideoAvailable>(this);  // in creation
//   AdManager::OnRewardedVideoAvailable.Remove<&RewardButton::OnRewardedVideoAvailable>(this);  // in destruction
//
// Contract (main thread only):
// - A handler is a member function of a listener, identified by the pair; or a plain function.
// - An event made with Duplicates::Ignored ignores adding a handler it already holds, so a
//   listener that subscribes twice is called once per raise. Duplicates::Allowed keeps both, and
//   the handler is then called once for each time it was added.
// - Remove takes out the last entry of that handler; removing one that is not there does nothing.
// - Raise calls the handlers present when it begins, in the order added; changes made while it
//   runs take effect with the next raise.
// - A listener that has a life token (a Component, a GameObject) is called only while it lives: a
//   handler whose listener is gone is skipped and dropped, never called.
// - Clear drops every handler (the process-wide reset of the event's owner calls it).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace Tandem {

enum class Duplicates { Ignored, Allowed };

template <class... Args>
class SdkEvent {
 public:
  explicit SdkEvent(Duplicates duplicates) : duplicates_(duplicates) {}
  SdkEvent(const SdkEvent&) = delete;
  SdkEvent& operator=(const SdkEvent&) = delete;

  template <auto Method, class T>
  void Add(T* listener) {
    Insert(Member<Method>(listener));
  }
  template <auto Method, class T>
  void Remove(T* listener) {
    Erase(Member<Method>(listener).key);
  }
  void Add(void (*function)(Args...)) { Insert(Plain(function)); }
  void Remove(void (*function)(Args...)) { Erase(Plain(function).key); }

  void Raise(Args... args) {
    const std::vector<Handler> snapshot = handlers_;
    for (const Handler& handler : snapshot)
      if (!Gone(handler)) handler.invoke(handler, args...);
    DropGone();
  }

  // Handlers held, those of listeners that have gone included until the next change or raise.
  std::size_t Count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  struct Key {
    const void* listener = nullptr;
    const std::type_info* kind = nullptr;
    void (*function)(Args...) = nullptr;
    bool operator==(const Key& other) const {
      return listener == other.listener && function == other.function && *kind == *other.kind;
    }
  };
  struct Handler;
  using Invoker = void (*)(const Handler&, Args&...);
  struct Handler {
    Key key;
    Invoker invoke;
    bool guarded = false;  // the listener has a life token, held weakly in `life`
    std::weak_ptr<const bool> life;
  };
  // One type per (listener type, member function): its type_info tells handlers apart.
  template <auto Method, class T>
  struct MemberKind {};

  template <auto Method, class T>
  static Handler Member(T* listener) {
    Handler handler{Key{listener, &typeid(MemberKind<Method, T>), nullptr},
                    [](const Handler& h, Args&... args) {
                      (static_cast<T*>(const_cast<void*>(h.key.listener))->*Method)(args...);
                    },
                    false, {}};
    if constexpr (requires { listener->life(); }) {
      handler.guarded = true;
      handler.life = listener->life();
    }
    return handler;
  }
  static Handler Plain(void (*function)(Args...)) {
    return Handler{Key{nullptr, &typeid(void (*)(Args...)), function},
                   [](const Handler& h, Args&... args) { h.key.function(args...); }, false, {}};
  }

  static bool Gone(const Handler& h) { return h.guarded && h.life.expired(); }
  // A new listener may live where a destroyed one did: the dead entry must not pass for it.
  void DropGone() { std::erase_if(handlers_, &SdkEvent::Gone); }

  void Insert(Handler handler) {
    DropGone();
    if (duplicates_ == Duplicates::Ignored &&
        std::any_of(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.key == handler.key; }))
      return;
    handlers_.push_back(std::move(handler));
  }
  void Erase(const Key& key) {
    DropGone();
    for (std::size_t i = handlers_.size(); i-- > 0;)
      if (handlers_[i].key == key) {
        handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }

  Duplicates duplicates_;
  std::vector<Handler> handlers_;
};

}  // namespace Tandem
