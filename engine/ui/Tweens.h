#pragma once
// Typed tweens. Each starts from the target's current value at the call and dies with what it
// changes: object tweens (position, move, scale, rotation) with the object, Fade and Fill with the
// component whose value they set (a removed graphic or group kills its tween, its object may live on).
#include <functional>

#include "engine/ui/CanvasGroup.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/time/Tween.h"
#include "engine/scene/World.h"

namespace engine {

enum class RotateMode {
  Fast,            // the shortest way to the end angle on each axis
  FastBeyond360,   // the full angle as given: 720 turns twice
};

namespace tweens {

inline Tween Float(World& world, const LifeToken& target, float from, float to, float duration, std::function<void(float)> set) {
  return world.tweens().Add(target, duration, [=](float t) { set(Lerp(from, to, t)); });
}

inline Tween Fade(CanvasGroup* group, float to, float duration) {
  float from = group->alpha;
  return Float(group->world(), group->life(), from, to, duration, [group](float v) { group->alpha = v; });
}

inline Tween Fade(Graphic* graphic, float to, float duration) {
  float from = graphic->color.a;
  return Float(graphic->world(), graphic->life(), from, to, duration, [graphic](float v) { graphic->color.a = v; });
}

inline Tween Fill(Image* image, float to, float duration) {
  float from = image->fillAmount;
  return Float(image->world(), image->life(), from, to, duration, [image](float v) { image->SetFill(v); });
}

inline Tween AnchorPos(GameObject* object, Vec2 to, float duration) {
  Vec2 from = object->rect.anchoredPosition;
  return object->world().tweens().Add(object->life(), duration,
                                      [=](float t) { object->rect.anchoredPosition = Lerp(from, to, t); });
}

inline Tween LocalMove(GameObject* object, Vec3 to, float duration) {
  Vec3 from = object->transform.localPosition;
  return object->world().tweens().Add(object->life(), duration,
                                      [=](float t) { object->transform.localPosition = Lerp(from, to, t); });
}

inline Tween Scale(GameObject* object, Vec3 to, float duration) {
  Vec3 from = object->transform.localScale;
  return object->world().tweens().Add(object->life(), duration,
                                      [=](float t) { object->transform.localScale = Lerp(from, to, t); });
}

// The end angle reached the shortest way: at most 180 degrees of turn per axis.
inline float ShortestEnd(float from, float to) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return from + delta;
}

inline Tween LocalRotate(GameObject* object, Vec3 to, float duration, RotateMode mode = RotateMode::Fast) {
  Vec3 from = object->transform.localEulerAngles;
  Vec3 end = mode == RotateMode::Fast ? Vec3{ShortestEnd(from.x, to.x), ShortestEnd(from.y, to.y), ShortestEnd(from.z, to.z)} : to;
  return object->world().tweens().Add(object->life(), duration,
                                      [=](float t) { object->transform.localEulerAngles = Lerp(from, end, t); });
}

}  // namespace tweens
}  // namespace engine
