#pragma once
// ObjectProbe: the tester's "what is under the mouse" — the top-most drawn item at the point (of any
// kind, a label or a picture that takes no taps included), outlined where it is drawn, with its
// object's path and what a tap there would do: the widget it reaches, or why nothing.
#include <optional>
#include <string>
#include <vector>

#include "window/OverlayPainter.h"
#include "engine/render/DrawList.h"

namespace app::window {

struct ProbeResult {
  const engine::DrawItem* item = nullptr;  // drawn at the point, top-most
  std::string path;                        // its object's path
  std::string tap;                         // what a tap there would do
};

ProbeResult Probe(const engine::DrawList& list, engine::Vec2 phonePoint);
void DrawProbe(const OverlayPainter& painter, const PhoneView& view, const ProbeResult& probe, float mouseX, float mouseY);

}  // namespace app::window
