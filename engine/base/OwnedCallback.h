#pragma once
// OwnedCallback<Args...>: a callback that belongs to an object and is skipped once that object is
// gone, so whoever stores it (an advert manager waiting for an advert to end, a routine) can never
// call into a destroyed scene object.
//
//   OwnedCallback<bool> paid = OwnedCallback<bool>::To<&StageManager::ShowRewardedAdForContinueStage>(this);
//   OwnedCallback<bool> paid(this, [this](bool watched) { ... });   // any callable owned by `this`
//   OwnedCallback<> none;                                           // no callback
//
// The owner is anything with a life token (a Component, a GameObject: `life()`), or a LifeToken
// itself for owners outside the scene. The callback holds a weak view of that token: once the owner
// is destroyed, the callback reads as not callable and a call does nothing. Copies share the owner.
// A callable owned this way may use its owner and whatever it captured by value; it must not
// capture references to anything that lives shorter than the owner. Main thread only.
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

template <class... Args>
class OwnedCallback {
 public:
  using Function = std::function<void(Args...)>;

  OwnedCallback() = default;
  OwnedCallback(std::nullptr_t) {}
  OwnedCallback(const LifeToken& owner, Function function)
      : owner_(owner), function_(owner ? std::move(function) : Function()) {}
  template <class Owner>
    requires requires(const Owner* o) { { o->life() } -> std::convertible_to<const LifeToken&>; }
  OwnedCallback(const Owner* owner, Function function)
      : OwnedCallback(owner ? LifeToken(owner->life()) : LifeToken(), std::move(function)) {}

  // A member function of `target`, called only while the target lives.
  template <auto Method, class T>
  static OwnedCallback To(T* target) {
    return OwnedCallback(target, [target](Args... args) { (target->*Method)(std::forward<Args>(args)...); });
  }

  // A callback was given (its owner may since have gone).
  bool IsSet() const { return static_cast<bool>(function_); }
  // Set, and its owner still lives.
  bool IsCallable() const { return function_ && !owner_.expired(); }
  explicit operator bool() const { return IsCallable(); }

  // Calls it when it is callable; returns whether it was called.
  bool operator()(Args... args) const {
    if (!IsCallable()) return false;
    // A copy: the call may replace or clear the stored callback that this one is.
    Function call = function_;
    call(std::forward<Args>(args)...);
    return true;
  }

  void Reset() {
    function_ = nullptr;
    owner_.reset();
  }

 private:
  std::weak_ptr<const bool> owner_;
  Function function_;
};

}  // namespace engine
