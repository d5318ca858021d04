/*
 * Steps tweens once per Update: elapsed time over duration gives a fraction, Evaluate bends it and
 * apply receives the result. TweenManager keeps the states alive while Tween handles hold weak
 * pointers, so a setter on a dropped tween does nothing. Kill and a normal end both go through
 * Finish, whose flag makes Update skip the entry and later erase it.
 */
#include "engine/time/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

float Evaluate(Ease ease, float t) {
  constexpr float kBack = 1.70158f;
  constexpr float kPi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    // Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088, so apply
    // must accept values outside 0..1.
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: { float u = t - 1; return u * u * ((kBack + 1) * u + kBack) + 1; }
    case Ease::InOutBack: {
      float s = kBack * 1.525f, u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
      u -= 2;
      return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
  }
  return t;
}

namespace {
bool TargetGone(const TweenState& s) { return s.hasTarget && s.target.expired(); }

void Finish(TweenState& s, bool complete) {
  if (s.finished) return;
  // Set before the callbacks run, so a Kill from inside one returns at once and onComplete cannot
  // run twice.
  s.finished = true;
  if (!complete || TargetGone(s)) return;
  if (s.apply) s.apply(1);
  if (s.onUpdate) s.onUpdate();
  if (s.onComplete) s.onComplete();
}
}  // namespace

Tween& Tween::SetEase(Ease ease) {
  if (auto s = s_.lock()) s->ease = ease;
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  if (auto s = s_.lock()) s->unscaled = unscaledTime;
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (auto s = s_.lock()) s->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto s = s_.lock()) s->onComplete = std::move(fn);
  return *this;
}
void Tween::Kill(bool complete) {
  if (auto s = s_.lock()) Finish(*s, complete);
}
bool Tween::IsActive() const {
  auto s = s_.lock();
  return s && !s->finished && !TargetGone(*s);
}

Tween TweenManager::Add(const std::shared_ptr<const bool>& target, float duration, std::function<void(float)> apply) {
  auto s = std::make_shared<TweenState>();
  s->target = target;
  // An empty weak_ptr also reports expired, so this flag tells "no target" from "target
  // destroyed".
  s->hasTarget = target != nullptr;
  // A negative duration becomes 0, which ends in the first Update before the division by duration
  // is reached.
  s->duration = std::max(0.0f, duration);
  s->apply = std::move(apply);
  tweens_.push_back(s);
  return Tween(s);
}

void TweenManager::Update(double deltaTime, double unscaledDeltaTime) {
  // The copy also keeps each state alive if a callback calls KillAll; tweens added meanwhile get
  // their first step next Update.
  auto snapshot = tweens_;  // callbacks may start or kill tweens
  for (auto& s : snapshot) {
    if (s->finished) continue;
    if (TargetGone(*s)) {
      s->finished = true;
      continue;
    }
    s->elapsed += static_cast<float>(s->unscaled ? unscaledDeltaTime : deltaTime);
    if (s->elapsed >= s->duration - 1e-5f) {  // frame steps summed in float fall just short of the end
      Finish(*s, true);
      continue;
    }
    if (s->apply) s->apply(Evaluate(s->ease, s->elapsed / s->duration));
    if (s->onUpdate) s->onUpdate();
  }
  std::erase_if(tweens_, [](auto& s) { return s->finished; });
}

void TweenManager::KillAll() {
  // The flag stops an Update still walking its snapshot from stepping these; no completion
  // callback runs.
  for (auto& s : tweens_) s->finished = true;
  tweens_.clear();
}

size_t TweenManager::Count() const {
  return std::count_if(tweens_.begin(), tweens_.end(), [](auto& s) { return !s->finished; });
}

}  // namespace engine
