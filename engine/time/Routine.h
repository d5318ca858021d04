#pragma once
// Timed routines: C++20 coroutines resumed by the frame loop.
//
//   Co CoFade(float seconds) { co_await WaitForSeconds(seconds); ... }
//   routine = component->StartRoutine(CoFade(0.5f));
//
// A routine runs synchronously up to its first co_await, then resumes on later frames, after the
// frame's updates. Waits: WaitForSeconds (game clock), WaitForSecondsRealtime (unscaled clock),
// NextFrame, WaitUntil(condition). A routine stops when its component's object is deactivated or
// destroyed, or by Routine::Stop; its frame is then destroyed (locals released), never resumed.
// g++ 12: take routine parameters by value and keep temporaries out of co_await expressions.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

namespace engine {

struct WaitForSeconds {
  double seconds;
};
struct WaitForSecondsRealtime {
  double seconds;
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

using RoutineWait = std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, NextFrame, WaitUntil>;

// The coroutine object: owns the frame until handed to StartRoutine.
class Co {
 public:
  struct promise_type {
    RoutineWait wait;
    Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }  // routines report failures through state, never throw
    template <class W>
    std::suspend_always await_transform(W w) {
      wait = std::move(w);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Co(Co&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Co& operator=(Co&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Co() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  explicit Co(Handle h) : h_(h) {}
  Handle h_;
};

class GameClock;
class Component;
struct RoutineEntry;

// Handle to a started routine; safe to keep after the routine ended.
class Routine {
 public:
  Routine() = default;
  bool IsRunning() const;
  void Stop();

 private:
  friend class RoutineScheduler;
  explicit Routine(std::weak_ptr<RoutineEntry> e) : entry_(std::move(e)) {}
  std::weak_ptr<RoutineEntry> entry_;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const GameClock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  Routine Start(Component* owner, Co routine);
  void StopAllOf(const Component* owner);
  void StopAll();
  // Resumes every routine whose wait is over; called once per frame.
  void Tick();
  size_t Count() const;

 private:
  void Resume(const std::shared_ptr<RoutineEntry>& e);
  void Arm(RoutineEntry& e);
  bool Ready(RoutineEntry& e) const;
  void Prune();

  const GameClock& clock_;
  std::vector<std::shared_ptr<RoutineEntry>> entries_;
};

struct RoutineEntry {
  Co::Handle handle;
  const Component* owner = nullptr;
  bool running = false;
  bool stopped = false;
  std::int64_t armedFrame = 0;
  double deadline = 0;
  ~RoutineEntry() {
    if (handle) handle.destroy();
  }
};

}  // namespace engine
