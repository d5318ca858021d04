#pragma once
// The building blocks of the SDK's templates built in code: UI objects with a layout rectangle, text
// labels, tinted images and buttons (a tappable image with a centred label). Each returns the new
// object; components are added inside the caller's build scope, so nothing wakes before the
// template is complete.
#include <string>

#include "engine/base/Math.h"
#include "engine/scene/Transform.h"

namespace engine {
class Button;
class GameObject;
class Text;
class World;
}  // namespace engine

namespace Tandem::widgets {

// A rectangle spanning the anchors' box inside the parent, without offsets.
engine::RectTransform Span(engine::Vec2 anchorMin, engine::Vec2 anchorMax);
// A rectangle of a fixed size whose pivot sits at `anchor` of the parent, moved by `offset`.
engine::RectTransform Box(engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 offset, engine::Vec2 size);

engine::GameObject* Panel(engine::World& world, std::string name, engine::GameObject* parent,
                          const engine::RectTransform& rect, bool active = true);
// A panel with a flat image; `blocksTaps` makes it catch taps meant for what lies below.
engine::GameObject* Backdrop(engine::World& world, std::string name, engine::GameObject* parent,
                             const engine::RectTransform& rect, engine::Color colour, bool blocksTaps);
engine::Text* Label(engine::World& world, std::string name, engine::GameObject* parent,
                    const engine::RectTransform& rect, std::string text, float fontSize,
                    engine::Color colour = {0.1f, 0.1f, 0.1f, 1});
// A button object: the Button, its tappable image and a child label named after it ("okLabel" for
// "ok"). Names the SDK builds stay apart from the game's: a persistent SDK object may exist before
// the game scene is built, and the scene builder refuses a name taken by any object already there.
engine::Button* ButtonWithLabel(engine::World& world, std::string name, engine::GameObject* parent,
                                const engine::RectTransform& rect, std::string text,
                                engine::Color colour = {0.2f, 0.45f, 0.85f, 1});

}  // namespace Tandem::widgets
