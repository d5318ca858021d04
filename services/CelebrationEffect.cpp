/*
 * Runs the spawn timer and the bookkeeping of the spawned pieces. Update calls the subclass's
 * Spawn, which gets a piece from Instantiate, hands its tweens to Track and sets its end with
 * DestroyAfter. Instantiate must come first, because Track finds the piece in the list that
 * Instantiate fills and OnDisable empties.
 */
#include "services/CelebrationEffect.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/scene/World.h"

void CelebrationEffect::OnEnable() {
  rainCounter = 0;
  isRaining = true;
}

void CelebrationEffect::Update() {
  if (!isRaining) return;
  rainCounter += static_cast<float>(world().clock().deltaTime());
  if (rainCounter < nextMoneyRate) return;
  // Time beyond the pause is dropped: with a pause of 0.5 s, two frames of 0.3 s reach 0.6 and
  // spawn one piece, and counting restarts at 0, not 0.1.
  rainCounter = 0;
  nextMoneyRate = runtime().random.Range(minWaitRate, maxWaitRate);
  Spawn();
}

void CelebrationEffect::OnDisable() {
  isRaining = false;
  for (const auto& child : gameObject().children()) {
    // Tweens are stopped before their target is destroyed.
    for (Piece& p : pieces_)
      if (p.object.get() == child.get())
        for (engine::Tween& t : p.tweens) t.Kill();
    world().Destroy(child.get());
  }
  pieces_.clear();
}

std::size_t CelebrationEffect::LivePieces() const {
  return static_cast<std::size_t>(std::count_if(gameObject().children().begin(), gameObject().children().end(),
                                                [](const auto& c) { return !c->IsDestroyRequested(); }));
}

engine::GameObject* CelebrationEffect::Instantiate(const std::vector<engine::TemplateRef>& templates) {
  if (templates.empty()) return nullptr;
  // The integer Range leaves out its upper bound, so three templates give index 0, 1 or 2.
  const int index = runtime().random.Range(0, static_cast<int>(templates.size()));
  const engine::TemplateRef& chosen = templates[static_cast<std::size_t>(index)];
  if (!chosen) return nullptr;
  engine::GameObject* piece = engine::ComponentRegistry::Instantiate(world(), *chosen, &gameObject(), findSprite);
  // Drops entries whose piece is gone, so the list does not grow through a long showing.
  std::erase_if(pieces_, [](const Piece& p) { return !p.object; });
  pieces_.push_back({piece, {}});
  return piece;
}

void CelebrationEffect::Track(engine::GameObject* piece, engine::Tween tween) {
  for (Piece& p : pieces_)
    if (p.object.get() == piece) p.tweens.push_back(std::move(tween));
}

void CelebrationEffect::DestroyAfter(engine::GameObject* piece, float seconds) {
  StartRoutine(CoDestroyAfter(engine::Ref<engine::GameObject>(piece), seconds));
}

// Holds the piece by reference: once a disable has destroyed it, there is nothing left to destroy.
engine::Co CelebrationEffect::CoDestroyAfter(engine::Ref<engine::GameObject> piece, float seconds) {
  engine::WaitForSeconds lifetime{seconds};
  co_await lifetime;
  if (engine::GameObject* alive = piece.get()) world().Destroy(alive);
}
