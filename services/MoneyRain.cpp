#include "services/MoneyRain.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Tweens.h"

// The draws keep this order (scale, x, duration, spin, fall), so a seeded run is repeatable.
void MoneyRain::SpawnMoney() {
  engine::GameObject* note = Instantiate(prefsMoney);
  if (!note) return;
  engine::Random& random = runtime().random;
  const float scale = random.Range(0.75f, 1.25f);
  note->transform.localScale = {scale, scale, scale};
  note->rect.anchoredPosition = {random.Range(-500.0f, 500.0f), 0};
  const float duration = random.Range(3.0f, 7.0f);
  const float turn = random.Range(360.0f, 1800.0f);
  Track(note, engine::tweens::LocalRotate(note, {0, 0, turn}, duration, engine::RotateMode::FastBeyond360));
  // -400 to -201: the end y lies between -2799 and -2600.
  const int r = random.Range(-400, -200);
  const float endY = -3000.0f - static_cast<float>(r);
  Track(note, engine::tweens::AnchorPos(note, {note->rect.anchoredPosition.x, endY}, duration));
  DestroyAfter(note, kLifetime);
}
