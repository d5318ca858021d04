#pragma once
// Tweens: a value driven from its start to its end over a duration, one step per frame.
//
// A tween is tied to a target's life token: when the target is destroyed the tween is killed
// without completing and never touches it again. The default ease is out-quad, the default clock
// the game clock (SetUpdate(true) follows unscaled time). Callbacks run on the main thread from
// the frame loop. Typed helpers (fade, fill, anchored position, rotation, scale) are in Tweens.h.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, InBack, OutBack, InOutBack };
float Evaluate(Ease ease, float t);

struct TweenState {
  std::weak_ptr<const bool> target;
  bool hasTarget = false;
  std::function<void(float)> apply;  // called with the eased progress 0..1
  float duration = 0;
  float elapsed = 0;
  Ease ease = Ease::OutQuad;
  bool unscaled = false;
  bool finished = false;  // completed or killed
  std::function<void()> onUpdate, onComplete;
};

// Value handle: stays valid (answering not active) after the tween ends.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::weak_ptr<TweenState> s) : s_(std::move(s)) {}
  Tween& SetEase(Ease ease);
  Tween& SetUpdate(bool unscaledTime);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  // Stops the tween; with complete, it first jumps to its end value and calls its completion.
  void Kill(bool complete = false);
  bool IsActive() const;

 private:
  std::weak_ptr<TweenState> s_;
};

class TweenManager {
 public:
  // target: the life token of what the tween touches (empty: nothing to guard).
  Tween Add(const std::shared_ptr<const bool>& target, float duration, std::function<void(float)> apply);
  void Update(double deltaTime, double unscaledDeltaTime);
  void KillAll();
  size_t Count() const;

 private:
  std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace engine
