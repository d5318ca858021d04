/*
 * Reads and writes the camera's placement directly on its object's transform; the component keeps
 * no copy, so edits made to that transform show here too.
 */
#include "engine/scene/Camera.h"

#include "engine/scene/GameObject.h"

namespace engine {

void Camera::SetLocalPlacement(Vec3 position, Vec3 eulerDegrees) {
  gameObject().transform.localPosition = position;
  gameObject().transform.localEulerAngles = eulerDegrees;
}

Vec3 Camera::localPosition() const { return gameObject().transform.localPosition; }

Vec3 Camera::localEulerAngles() const { return gameObject().transform.localEulerAngles; }

}  // namespace engine
