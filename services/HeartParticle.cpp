#include "services/HeartParticle.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Tweens.h"

namespace {

// 75 to 149 units, on a side drawn apart: -1 or +1 from 0 or 1.
float Offset(engine::Random& random) {
  const int distance = random.Range(75, 150);
  const int sign = 2 * random.Range(0, 2) - 1;
  return static_cast<float>(distance * sign);
}

}  // namespace

// The draws keep this order (scale, x, y, duration, rise), so a seeded run is repeatable.
void HeartParticle::SpawnHeart() {
  engine::GameObject* heart = Instantiate(prefsHeart);
  if (!heart) return;
  engine::Random& random = runtime().random;
  const float scale = random.Range(0.75f, 1.25f);
  heart->transform.localScale = {scale, scale, scale};
  const float x = Offset(random);
  const float y = Offset(random);
  heart->rect.anchoredPosition = {x, y};
  const float duration = random.Range(0.5f, 2.0f);
  const float rise = random.Range(100.0f, 200.0f);
  Track(heart, engine::tweens::AnchorPos(heart, {x, y + rise}, duration));
  const float quarter = scale / 4;
  Track(heart, engine::tweens::Scale(heart, {quarter, quarter, quarter}, duration));
  DestroyAfter(heart, duration);
}
