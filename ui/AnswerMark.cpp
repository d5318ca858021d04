#include "ui/AnswerMark.h"

#include "engine/scene/GameObject.h"

namespace {
// Deep enough that the white sign reads on them.
constexpr engine::Color kRight{0.1f, 0.55f, 0.25f, 1};
constexpr engine::Color kWrong{0.75f, 0.12f, 0.12f, 1};
constexpr float kWashAlpha = 0.8f;
}  // namespace

void AnswerMark::Mark(bool right) {
  Finish();  // the last mark hides its object: show it again after
  gameObject().SetActive(true);
  if (wash) wash->color = right ? kRight : kWrong;
  if (sign) sign->text = right ? "\u2713" : "\u2717";
  auto self = RefTo(this);
  // Held whole for the first half, then faded.
  const auto look = [self](float t) {
    AnswerMark* me = self.get();
    if (!me) return;
    const float fade = t < 0.5f ? 1 : 2 * (1 - t);
    if (me->wash) me->wash->color.a = kWashAlpha * fade;
    if (me->sign) me->sign->color.a = fade;
  };
  Play(kSeconds, look, [self] {
    if (AnswerMark* me = self.get()) me->gameObject().SetActive(false);
  });
}
