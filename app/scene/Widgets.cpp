#include "app/scene/Widgets.h"

#include <memory>

#include "app/scene/Tinted.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UISet.h"

namespace app {

engine::ObjectBuilder Placed(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place) {
  return b.Object(std::move(name), parent).Anchors(place.anchor, place.anchor).Box(place.position, place.size);
}

engine::ObjectBuilder Panel(engine::SceneBuilder& b, std::string name, engine::GameObject* parent) {
  return b.Object(std::move(name), parent).Fill().Active(false);
}

engine::ObjectBuilder Overlay(engine::SceneBuilder& b, std::string name, engine::GameObject* parent) {
  return Panel(b, std::move(name), parent).With<engine::Image>(Tinted(colors::kDim));
}

engine::Text* Label(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                    std::string text, float fontSize) {
  auto* label = Placed(b, std::move(name), parent, place).Add<engine::Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  return label;
}

engine::Image* Picture(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                       engine::Color color) {
  auto* image = Placed(b, std::move(name), parent, place).Add<engine::Image>();
  image->color = color;
  return image;
}

engine::Button* ButtonAt(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                         engine::Color color, std::string caption, std::function<void()> onClick) {
  auto o = Placed(b, std::move(name), parent, place).With<engine::Image>(Tinted(color));
  if (!caption.empty()) {
    auto* text = o.Add<engine::Text>();
    text->text = std::move(caption);
    text->fontSize = 52;
  }
  auto* button = o.Add<engine::Button>();
  if (onClick) button->AddListener(std::move(onClick));
  return button;
}

engine::Button* IconButtonAt(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                             const engine::Sprite& icon, std::function<void()> onClick) {
  engine::Button* button = ButtonAt(b, std::move(name), parent, place, engine::Color{1, 1, 1, 1}, "", std::move(onClick));
  button->gameObject().GetComponent<engine::Image>()->sprite = std::make_shared<const engine::Sprite>(icon);
  return button;
}

void ApplyUISet(const UISetConfig& config, UISet& set) {
  set.enabledAnchorPos = config.enabledAnchorPos;
  set.disabledAnchorPos = config.disabledAnchorPos;
  set.moveTime = config.moveTime;
}

}  // namespace app
