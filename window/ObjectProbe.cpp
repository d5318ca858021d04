/*
 * Answers two separate questions about one point: which item is seen there, and which item would
 * take a tap. They may be different items, since the first search looks only at alpha and
 * coverage. DrawProbe then paints the answer, and paints nothing when no item was found.
 */
#include "window/ObjectProbe.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"

namespace app::window {

ProbeResult Probe(const engine::DrawList& list, engine::Vec2 point) {
  ProbeResult result;
  // Walks from the end of the list because later items are drawn over earlier ones.
  for (auto it = list.items.rbegin(); it != list.items.rend(); ++it)
    if (it->alpha > 0 && it->Covers(point)) {
      // Points into the list's own storage, so the result must be used before the list is rebuilt
      // or destroyed.
      result.item = &*it;
      break;
    }
  if (!result.item) return result;
  result.path = result.item->object->Path();
  const engine::DrawItem* top = list.TopmostAt(point);
  if (!top)
    result.tap = "a tap here reaches nothing";
  else if (!top->hit.receiver)
    result.tap = "a tap here is taken by " + top->object->Path() + ", which has no button";
  else
    result.tap = "a tap here " + std::string(top->hit.interactable ? "clicks " : "reaches, not interactable, ") +
                 top->hit.receiver->gameObject().Path();
  return result;
}

void DrawProbe(const OverlayPainter& painter, const PhoneView& view, const ProbeResult& probe, float mouseX, float mouseY) {
  if (!probe.item) return;
  const engine::DrawItem& item = *probe.item;
  const engine::Rect& r = item.rect;
  // The corners pass through the item's transform one by one, so a rotated item gets a tilted
  // outline, not an upright box around it.
  const engine::Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (int i = 0; i < 4; ++i) {
    const engine::Vec2 a = view.ToPixel(item.transform.Apply(corners[i])), b = view.ToPixel(item.transform.Apply(corners[(i + 1) % 4]));
    painter.Line(a.x, a.y, b.x, b.y, {255, 60, 200, 255});
  }
  const auto [w1, h1] = painter.Measure(probe.path, 13);
  const auto [w2, h2] = painter.Measure(probe.tap, 12);
  // The 10 pixels of height are 4 above, 2 between the lines and 4 below.
  const float width = static_cast<float>(std::max(w1, w2)) + 12, height = static_cast<float>(h1 + h2) + 10;
  // Beside the pointer, kept inside the window.
  float x = mouseX + 14, y = mouseY + 14;
  // With mouseX 390, a box 100 wide and a view of 400, x goes from 404 to 300. At the bottom edge
  // the box moves above the pointer instead.
  if (x + width > static_cast<float>(view.pixelWidth())) x = std::max(0.0f, static_cast<float>(view.pixelWidth()) - width);
  if (y + height > static_cast<float>(view.pixelHeight())) y = std::max(0.0f, mouseY - height - 6);
  painter.Fill({x, y, width, height}, {20, 0, 20, 220});
  painter.Text(probe.path, x + 6, y + 4, {255, 255, 255, 255}, 13);
  painter.Text(probe.tap, x + 6, y + 6 + static_cast<float>(h1), {255, 190, 240, 255}, 12);
}

}  // namespace app::window
