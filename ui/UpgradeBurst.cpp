/*
 * Throws the pieces out from the button whose upgrade was announced, posing them anew from the
 * progress value t. Both channel handlers joined in Awake end in Burst, which moves this object to
 * the button and hands Play one callback that poses the pieces and one that hides them.
 */
#include "ui/UpgradeBurst.h"

#include <cmath>

#include "channels/BtnMetaUpgradeChannels.h"
#include "channels/BtnUpgradeMapChannels.h"

namespace {
constexpr float kReach = 230;  // how far the pieces fly, in the parent's units
constexpr float kPi = 3.14159265f;
}  // namespace

void UpgradeBurst::Awake() {
  subscriptions_.Join<&UpgradeBurst::OnObjectUpgraded>(BtnMetaUpgradeChannels::OnUpgradeMetaObjectButtonPressed, this);
  subscriptions_.Join<&UpgradeBurst::OnMapUpgraded>(BtnUpgradeMapChannels::OnUpgradeMapButtonPressed, this);
}

void UpgradeBurst::OnObjectUpgraded(int index) {
  // An index without a listed centre is dropped and nothing plays.
  if (index >= 0 && static_cast<std::size_t>(index) < buttonCentres.size()) Burst(buttonCentres[static_cast<std::size_t>(index)]);
}

void UpgradeBurst::OnMapUpgraded() { Burst(mapCentre); }

void UpgradeBurst::Burst(engine::Vec2 at) {
  if (!gameObject().activeInHierarchy()) return;  // the home is not on screen
  gameObject().rect.anchoredPosition = at;
  auto self = RefTo(this);
  // Both callbacks hold a Ref and test it, so they do nothing once this object is gone.
  const auto look = [self](float t) {
    UpgradeBurst* me = self.get();
    if (!me) return;
    const std::size_t n = me->pieces.size();
    // Cubic ease-out: at t = 0.5 it is 0.875, so a piece of the outer ring is already about 201 of
    // its 230 units out.
    const float out = 1 - (1 - t) * (1 - t) * (1 - t);
    for (std::size_t i = 0; i < n; ++i) {
      engine::Image* piece = me->pieces[i].get();
      if (!piece) continue;
      engine::GameObject& o = piece->gameObject();
      o.SetActive(t < 1);
      // Every other piece flies a little shorter, so the burst is two rings, not one.
      const float angle = 2 * kPi * (static_cast<float>(i) + 0.25f) / static_cast<float>(n);
      const float reach = kReach * (i % 2 == 0 ? 1.0f : 0.7f) * out;
      o.rect.anchoredPosition = {std::cos(angle) * reach, std::sin(angle) * reach};
      const float scale = 0.6f + 0.6f * out;
      o.transform.localScale = {scale, scale, 1};
      // Opaque up to t = 0.6, then linear to zero: t = 0.8 gives 0.5.
      piece->color.a = t < 0.6f ? 1 : (1 - t) / 0.4f;
    }
  };
  Play(kSeconds, look, [self] {
    if (UpgradeBurst* me = self.get())
      for (auto& piece : me->pieces)
        if (piece) piece->gameObject().SetActive(false);
  });
}
