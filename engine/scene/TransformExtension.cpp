/*
 * Searches an object tree level by level through a queue, testing each node with a comparison that
 * trims both names before matching them.
 */
#include "engine/scene/TransformExtension.h"

#include <deque>

#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// "a:b:Hip" gives "Hip"; a name ending in ':' gives an empty view.
std::string_view AfterLastColon(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Only A-Z fold: a locale's idea of letters must not change which bone a skin binds to.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool TransformExtension::SameBoneName(std::string_view a, std::string_view b) {
  a = AfterLastColon(a);
  b = AfterLastColon(b);
  // Checked after trimming, as "rig:Hips" and "Hips" differ in length until then; it also keeps
  // b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

GameObject* TransformExtension::FindDeepChild(GameObject* aParent, std::string_view aName) {
  if (!aParent) return nullptr;
  std::deque<GameObject*> queue{aParent};
  while (!queue.empty()) {
    GameObject* node = queue.front();
    queue.pop_front();
    if (SameBoneName(node->name(), aName)) return node;
    // Joining at the back makes children wait until the current depth is tested.
    for (auto& child : node->children()) queue.push_back(child.get());
  }
  return nullptr;
}

}  // namespace engine
