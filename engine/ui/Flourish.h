#pragma once
// A short piece of feel (a count-up, coins flying, an answer's mark, a burst): it runs for a fixed
// time of the game clock and never holds the player up. The next tap anywhere on the screen, or its
// object going inactive (the panel closing), ends it at once on its last look. It only draws: it
// raises nothing and stores nothing.
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace engine {

class Flourish : public Component {
 public:
  // `look(t)` shows the flourish at t from 0 to 1; look(1) is its last look, after which `end` runs
  // (to hide its parts). A new Play ends the one before first.
  void Play(float seconds, std::function<void(float)> look, std::function<void()> end = {}) {
    Finish();
    look_ = std::move(look);
    end_ = std::move(end);
    seconds_ = seconds > 0 ? seconds : 0;
    elapsed_ = 0;
    tapsAtStart_ = world().Taps();  // the tap that started it is counted already
    playing_ = true;
    if (look_) look_(0);
  }

  void Finish() {
    if (!playing_) return;
    playing_ = false;
    auto look = std::move(look_);
    auto end = std::move(end_);
    if (look) look(1);
    if (end) end();
  }

  bool Playing() const { return playing_; }

 protected:
  void Update() override {
    if (!playing_) return;
    elapsed_ += static_cast<float>(world().clock().deltaTime());
    if (world().Taps() != tapsAtStart_ || elapsed_ >= seconds_) return Finish();
    if (look_) look_(elapsed_ / seconds_);
  }
  void OnDisable() override { Finish(); }

 private:
  std::function<void(float)> look_;
  std::function<void()> end_;
  float seconds_ = 0, elapsed_ = 0;
  std::uint64_t tapsAtStart_ = 0;
  bool playing_ = false;
};

}  // namespace engine
