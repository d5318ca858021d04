/*
 * Walks two draw lists in step and stops at the first difference. Fields common to all items are
 * compared before the content, which std::visit hands to the overload for the pair of kinds held.
 * Numbers are compared exactly, with no tolerance, so the smallest movement counts as a change.
 */
#include "window/SameLook.h"

#include <algorithm>

namespace app::window {

namespace {

bool Same(const engine::Rect& a, const engine::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool Same(const engine::Affine2& a, const engine::Affine2& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

struct SameContent {
  bool operator()(const engine::PlainDraw&, const engine::PlainDraw&) const { return true; }
  bool operator()(const engine::ImageDraw& a, const engine::ImageDraw& b) const {
    return a.sprite == b.sprite && a.fillAmount == b.fillAmount && a.fillMethod == b.fillMethod && a.fillFromEnd == b.fillFromEnd;
  }
  bool operator()(const engine::TextDraw& a, const engine::TextDraw& b) const {
    return a.text == b.text && a.fontSize == b.fontSize && a.alignment == b.alignment && a.wrap == b.wrap && a.bold == b.bold;
  }
  bool operator()(const engine::MeshDraw& a, const engine::MeshDraw& b) const {
    const auto same = [](const engine::Matrix4& x, const engine::Matrix4& y) { return x.m == y.m; };
    // Once both are known to have a projection or both to lack one, testing a's alone is enough to
    // read the two below.
    if (a.projection.has_value() != b.projection.has_value()) return false;
    if (a.projection && (!same(a.projection->toCamera, b.projection->toCamera) || a.projection->focal != b.projection->focal ||
                         a.projection->centre != b.projection->centre || a.projection->nearPlane != b.projection->nearPlane))
      return false;
    // The four-iterator std::equal also compares lengths, so 2 bones against 3 differ without a
    // read past the shorter list.
    return a.mesh == b.mesh && a.picture == b.picture && std::equal(a.bones.begin(), a.bones.end(), b.bones.begin(), b.bones.end(), same);
  }
  template <class A, class B>
  bool operator()(const A&, const B&) const {
    // Reached by pairs of different kinds, such as an image against a text. A kind without its own
    // overload would land here too and never look the same.
    return false;
  }
};

}  // namespace

bool SameLook(const engine::DrawList& a, const engine::DrawList& b) {
  if (a.items.size() != b.items.size()) return false;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const engine::DrawItem& x = a.items[i];
    const engine::DrawItem& y = b.items[i];
    if (x.object != y.object || x.source != y.source || !Same(x.rect, y.rect) || !Same(x.transform, y.transform) || x.color != y.color ||
        x.alpha != y.alpha || !std::visit(SameContent{}, x.content, y.content))
      return false;
  }
  return true;
}

}  // namespace app::window
