#pragma once
// What the screen's builders share: a place on the screen, the few widget shapes every panel is
// made of, and the sliding-set keys of game.json (app/config/UISetConfig) applied to a set. Places
// are in pixels of the reference phone (1080 × 2340), measured from an anchor of the parent's
// rectangle (y grows upward), so a panel laid out on the safe area keeps its buttons clear of the
// camera cut-out and the gesture bar.
#include <functional>
#include <string>

#include "app/config/UISetConfig.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/SceneBuilder.h"

class UISet;

namespace engine {
struct Sprite;
class Button;
class Image;
class Text;
}  // namespace engine

namespace app {

struct Place {
  engine::Vec2 anchor{0.5f, 0.5f};  // fraction of the parent's rectangle
  engine::Vec2 position;            // from the anchor, in reference pixels
  engine::Vec2 size{100, 100};
};

namespace colors {
inline constexpr engine::Color kDim{0, 0, 0, 0.7f};
inline constexpr engine::Color kCard{0.12f, 0.14f, 0.2f, 0.95f};
// Deep enough that white captions read at 4.5:1 or better on them.
inline constexpr engine::Color kPlay{0.1f, 0.5f, 0.24f, 1};
inline constexpr engine::Color kAction{0.12f, 0.36f, 0.78f, 1};
inline constexpr engine::Color kQuiet{0.33f, 0.35f, 0.4f, 1};
inline constexpr engine::Color kAdvert{0.95f, 0.65f, 0.15f, 1};
inline constexpr engine::Color kMoney{1, 0.85f, 0.3f, 1};
inline constexpr engine::Color kDebug{0.6f, 0.15f, 0.6f, 1};
// The dark ink of captions on the light faces (advert, money).
inline constexpr engine::Color kInk{0.1f, 0.08f, 0.05f, 1};
// White, or the dark ink on a light face.
engine::Color InkOn(engine::Color face);
}  // namespace colors

// The screen is laid out in units of the reference phone's pixels, for a safe area of at least
// kReferenceSafeArea units: on another phone a unit is as many pixels as fit that area into its safe
// area whole (engine/scene/LayoutUnit.h), so every panel keeps its proportions and a taller phone
// has more room between the top and bottom rows.
inline constexpr engine::Vec2 kReferenceSafeArea{1080, 1800};
float ScreenUnit(const engine::World& world);

// An object placed at `place` below `parent`.
engine::ObjectBuilder Placed(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place);
// A full-screen panel over its parent, closed until the screen opens it.
engine::ObjectBuilder Panel(engine::SceneBuilder& b, std::string name, engine::GameObject* parent);
// An overlay: a closed panel whose dimmed backdrop takes every tap that misses its own widgets.
engine::ObjectBuilder Overlay(engine::SceneBuilder& b, std::string name, engine::GameObject* parent);
// A text label that taps pass through.
engine::Text* Label(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                    std::string text, float fontSize = 48);
// Gives a label a dark edge, so it reads over any picture (a title or a number on the scene).
engine::Text* Edged(engine::Text* label);
// A plain picture of one colour.
engine::Image* Picture(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                       engine::Color color);
// A picture drawn as it is (untinted) that leaves taps to what is under it: an icon on a box or button.
engine::Image* Icon(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place, const engine::Sprite& sprite);
// The play mark at a button's left end: the button plays an advert. Named after the button; the
// caption on the button itself keeps to the rest of the face.
void MarkAdvert(engine::SceneBuilder& b, engine::GameObject* button, const engine::Sprite& mark);
// A dark box of `size` at `place` holding `icon` at its left and a label (returned) beside it: an
// amount of money or energy that says what it counts.
engine::Text* AmountBox(engine::SceneBuilder& b, const std::string& boxName, const std::string& labelName, engine::GameObject* parent,
                        const Place& place, const engine::Sprite& icon, std::string text, float fontSize = 48);
// A button whose caption is drawn on the button itself, calling `onClick` when tapped.
engine::Button* ButtonAt(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                         engine::Color color, std::string caption, std::function<void()> onClick);
// A button that is its picture, drawn as it is (untinted), calling `onClick` when tapped.
engine::Button* IconButtonAt(engine::SceneBuilder& b, std::string name, engine::GameObject* parent, const Place& place,
                             const engine::Sprite& icon, std::function<void()> onClick);

// A button's click handler that calls `method` on `target` for as long as the target lives.
template <class T>
std::function<void()> Calls(T* target, void (T::*method)()) {
  engine::Ref<T> ref = target;
  return [ref, method] {
    if (T* t = ref.get()) (t->*method)();
  };
}

// Sets a sliding set's keys as game.json gives them.
void ApplyUISet(const UISetConfig& config, UISet& set);

}  // namespace app
