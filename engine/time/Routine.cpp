#include "engine/time/Routine.h"

#include <algorithm>

#include "engine/time/Clock.h"

namespace engine {

namespace {
// Fixed frame steps add up with rounding error; a wait of 0.5 s at 0.1 s steps must end on the fifth frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

bool Routine::IsRunning() const {
  auto e = entry_.lock();
  return e && !e->stopped && e->handle && !e->handle.done();
}

void Routine::Stop() {
  if (auto e = entry_.lock()) e->stopped = true;
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

Routine RoutineScheduler::Start(Component* owner, Co routine) {
  auto e = std::make_shared<RoutineEntry>();
  e->handle = routine.Release();
  e->owner = owner;
  entries_.push_back(e);
  Resume(e);
  return Routine(e);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) e->stopped = true;
  Prune();
}

void RoutineScheduler::StopAll() {
  for (auto& e : entries_) e->stopped = true;
  Prune();
}

size_t RoutineScheduler::Count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped; });
}

void RoutineScheduler::Tick() {
  auto snapshot = entries_;  // routines started during this tick first run their waits next frame
  for (auto& e : snapshot)
    if (!e->stopped && Ready(*e) && !e->stopped) Resume(e);  // a wait condition may stop its own routine
  Prune();
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineEntry>& e) {
  e->running = true;
  e->handle.resume();
  e->running = false;
  if (e->handle.done())
    e->stopped = true;
  else
    Arm(*e);
}

void RoutineScheduler::Arm(RoutineEntry& e) {
  e.armedFrame = clock_.frameCount();
  auto& wait = e.handle.promise().wait;
  if (auto* s = std::get_if<WaitForSeconds>(&wait)) e.deadline = clock_.time() + s->seconds;
  if (auto* r = std::get_if<WaitForSecondsRealtime>(&wait)) e.deadline = clock_.unscaledTime() + r->seconds;
}

bool RoutineScheduler::Ready(RoutineEntry& e) const {
  if (clock_.frameCount() <= e.armedFrame) return false;  // every wait lasts at least until the next frame
  auto& wait = e.handle.promise().wait;
  if (std::holds_alternative<WaitForSeconds>(wait)) return clock_.time() + kTimeEpsilon >= e.deadline;
  if (std::holds_alternative<WaitForSecondsRealtime>(wait)) return clock_.unscaledTime() + kTimeEpsilon >= e.deadline;
  if (auto* u = std::get_if<WaitUntil>(&wait)) return !u->condition || u->condition();
  return true;
}

void RoutineScheduler::Prune() {
  // A routine that stops itself (say, by deactivating its own object) is still on the stack; its
  // frame is destroyed once it has suspended.
  std::erase_if(entries_, [](auto& e) { return e->stopped && !e->running; });
}

}  // namespace engine
