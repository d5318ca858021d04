/*
 * Turns a Place into scene objects and gives them the components that make up a label, picture,
 * amount box or button. Placed sets the rectangle, and Label, Picture, AmountBox and ButtonAt
 * start from it; Icon refines Picture, and IconButtonAt refines ButtonAt. Most helpers return the
 * new component so that the caller can adjust it or keep a pointer to it. MarkAdvert works on a
 * finished button, so it has to follow ButtonAt. The one state that outlives a call is the tween
 * each button's press handler holds.
 */
#include "app/scene/Widgets.h"

#include <algorithm>
#include <memory>

#include "app/scene/Tinted.h"
#include "engine/assets/Sprite.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/LayoutUnit.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tweens.h"
#include "ui/UISet.h"

namespace app {

namespace {

constexpr float kPressScale = 0.94f, kPressSeconds = 0.16f;

}  // namespace

float ScreenUnit(const engine::World& world) {
  const engine::Rect safe = world.runtime().device.safeArea;
  // A safe area with no width or height counts as unreported, and the whole screen is fitted
  // instead.
  return engine::FitUnit(safe.width > 0 && safe.height > 0 ? safe : world.screen(), kReferenceSafeArea);
}

engine::ObjectBuilder Placed(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place) {
  // Both anchor corners are the same point, so `size` is the full size and does not stretch with
  // the parent.
  return b.Object(std::move(name), parent).Anchors(place.anchor, place.anchor).Box(place.position, place.size);
}

engine::ObjectBuilder Panel(engine::SceneBuilder& b, std::string name, engine::GameObject* parent) {
  return b.Object(std::move(name), parent).Fill().Active(false);
}

engine::ObjectBuilder Overlay(engine::SceneBuilder& b, std::string name, engine::GameObject* parent) {
  // The backdrop is an Image on the panel object itself, which is where BuildShop finds it to
  // darken it.
  return Panel(b, std::move(name), parent).With<engine::Image>(Tinted(colors::kDim));
}

engine::Text* Label(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                    std::string text, float fontSize) {
  auto* label = Placed(b, std::move(name), parent, place).Add<engine::Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  return label;
}

engine::Color colors::InkOn(engine::Color face) {
  // Green weighs most in the perceived lightness: kAdvert gives about 0.68 and takes the dark ink,
  // kPlay about 0.40 and stays white.
  const float light = 0.2126f * face.r + 0.7152f * face.g + 0.0722f * face.b;
  return light > 0.45f ? kInk : engine::Color{1, 1, 1, 1};
}

engine::Text* Edged(engine::Text* label) {
  auto* edge = label->gameObject().AddComponent<engine::Outline>();
  edge->effectColor = {0.05f, 0.05f, 0.08f, 0.9f};
  edge->effectDistance = 4;
  return label;
}

engine::Image* Picture(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                       engine::Color color) {
  auto* image = Placed(b, std::move(name), parent, place).Add<engine::Image>();
  image->color = color;
  return image;
}

engine::Image* Icon(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place, const engine::Sprite& sprite) {
  engine::Image* image = Picture(b, std::move(name), parent, place, engine::Color{1, 1, 1, 1});
  // The image owns its own copy of the sprite, so the caller's need not outlive it.
  image->sprite = std::make_shared<const engine::Sprite>(sprite);
  image->raycastTarget = false;
  return image;
}

void MarkAdvert(engine::SceneBuilder& b, engine::GameObject* button, const engine::Sprite& mark) {
  // sizeDelta is the real height only because the button was placed on a point anchor. A height of
  // 200 gives a mark of 72 and a left inset of 96; a height of 100 gives a mark of 55.
  const float height = button->rect.sizeDelta.y;
  const float size = std::min(72.0f, height * 0.55f);
  constexpr float kEdge = 14, kGap = 10;
  Icon(b, button->name() + "AdvertMark", button, {{0, 0.5f}, {size * 0.5f + kEdge, 0}, {size, size}}, mark);
  // The caption on the button itself keeps the mark's slot clear: it is laid out, centred and
  // shrunk to fit in the rest of the face, so the mark never lies over its first letters.
  if (auto* caption = button->GetComponent<engine::Text>()) {
    caption->insetLeft = kEdge + size + kGap;
    caption->insetRight = kEdge;
  }
}

engine::Text* AmountBox(engine::SceneBuilder& b, const std::string& boxName, const std::string& labelName, engine::GameObject* parent,
                        const Place& place, const engine::Sprite& icon, std::string text, float fontSize) {
  auto box = Placed(b, boxName, parent, place).With<engine::Image>(Tinted(colors::kCard));
  // For a 320 × 130 box the icon is 72 wide and ends 88 from the left, and the label runs from 102
  // to 314. BuildSuccessPanel repeats the 72 and the 16 to start its flying coins on this icon, so
  // change them together.
  const float h = place.size.y, iconSize = std::min(72.0f, h * 0.6f);
  Icon(b, boxName + "Icon", box, {{0, 0.5f}, {iconSize * 0.5f + 16, 0}, {iconSize, iconSize}}, icon);
  const float left = iconSize + 24;
  return Label(b, labelName, box, {{0.5f, 0.5f}, {left / 2, 0}, {place.size.x - left - 12, h - 16}}, std::move(text), fontSize);
}

engine::Button* ButtonAt(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                         engine::Color color, std::string caption, std::function<void()> onClick) {
  auto o = Placed(b, std::move(name), parent, place).With<engine::Image>(Tinted(color));
  if (!caption.empty()) {
    auto* text = o.Add<engine::Text>();
    text->text = std::move(caption);
    text->fontSize = 52;
    text->color = colors::InkOn(color);
  }
  auto* button = o.Add<engine::Button>();
  // The press: the face gives under the finger and springs back within a sixth of a second; a new
  // press starts it again. Only the look changes (the button's place and its handlers do not).
  engine::GameObject* face = o.object();
  // Shared between the handler's copies and kept between presses, so each press can reach the
  // tween of the one before.
  auto squash = std::make_shared<engine::Tween>();
  button->AddListener([face = engine::Ref<engine::GameObject>(face), squash] {
    engine::GameObject* f = face.get();
    if (!f) return;
    // The running tween is stopped before the scale is set, or it would go on writing its own
    // values over the new press.
    squash->Kill();
    f->transform.localScale = {kPressScale, kPressScale, 1};
    *squash = engine::tweens::Scale(f, {1, 1, 1}, kPressSeconds).SetEase(engine::Ease::OutBack);
  });
  if (onClick) button->AddListener(std::move(onClick));
  return button;
}

engine::Button* IconButtonAt(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                             const engine::Sprite& icon, std::function<void()> onClick) {
  // White is the tint that leaves the picture's colours as they are.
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
