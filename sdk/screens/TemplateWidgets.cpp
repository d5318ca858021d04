/*
 * Builds UI objects in layers. Panel has the world create the object, Backdrop and Label each add
 * one component to a Panel, and ButtonWithLabel sets a Label inside a Backdrop. Span and Box
 * prepare the rectangles that these functions take.
 */
#include "sdk/screens/TemplateWidgets.h"

#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tandem::widgets {

// With a zero sizeDelta the anchors alone set the size: (0, 0) to (1, 1) fills the parent and
// follows its changes.
engine::RectTransform Span(engine::Vec2 anchorMin, engine::Vec2 anchorMax) {
  engine::RectTransform r;
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.anchoredPosition = {0, 0};
  r.sizeDelta = {0, 0};
  return r;
}

// Both anchors share one point, so the size does not follow the parent. Anchor and pivot (1, 1)
// with offset (-20, -20) put the top right corner 20 units inside the parent's.
engine::RectTransform Box(engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 offset, engine::Vec2 size) {
  engine::RectTransform r;
  r.anchorMin = anchor;
  r.anchorMax = anchor;
  r.pivot = pivot;
  r.anchoredPosition = offset;
  r.sizeDelta = size;
  return r;
}

engine::GameObject* Panel(engine::World& world, std::string name, engine::GameObject* parent,
                          const engine::RectTransform& rect, bool active) {
  return world.CreateUIObject(std::move(name), parent, rect, active);
}

engine::GameObject* Backdrop(engine::World& world, std::string name, engine::GameObject* parent,
                             const engine::RectTransform& rect, engine::Color colour, bool blocksTaps) {
  engine::GameObject* o = Panel(world, std::move(name), parent, rect);
  auto* image = o->AddComponent<engine::Image>();
  image->color = colour;
  image->raycastTarget = blocksTaps;
  return o;
}

engine::Text* Label(engine::World& world, std::string name, engine::GameObject* parent,
                    const engine::RectTransform& rect, std::string text, float fontSize, engine::Color colour) {
  auto* label = Panel(world, std::move(name), parent, rect)->AddComponent<engine::Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = colour;
  return label;
}

engine::Button* ButtonWithLabel(engine::World& world, std::string name, engine::GameObject* parent,
                                const engine::RectTransform& rect, std::string text, engine::Color colour) {
  // Made before name is moved into Backdrop, since its content cannot be relied on afterwards.
  std::string labelName = name + "Label";
  engine::GameObject* o = Backdrop(world, std::move(name), parent, rect, colour, true);
  auto* button = o->AddComponent<engine::Button>();
  Label(world, std::move(labelName), o, Span({0, 0}, {1, 1}), std::move(text), 40, {1, 1, 1, 1});
  return button;
}

}  // namespace Tandem::widgets
