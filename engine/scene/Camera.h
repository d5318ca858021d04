#pragma once
// Camera: the point a 3D place of the scene is seen from. The camera is a component; where it
// stands is its object's local transform, relative to the object's parent, so moving the parent
// (the place) carries the camera with it.
//
// Placement contract:
// - Position is in the parent's units; rotation is three Euler angles in degrees, applied to the
//   camera's local axes in the order z, then x, then y (the matrix R = Ry · Rx · Rz that
//   engine/render/Matrix4 builds from a transform). The angles are kept exactly as given, not
//   wrapped into 0-360, so a placement reads back as it was written.
// - The placement lives on the object, not in the camera's enabled or active state: one set while
//   the camera or its object is hidden is the one it has when it is shown again. Activation,
//   deactivation and enabling never move a camera.
// - Looking down the local +z axis with +y up; the field of view is vertical, in degrees.
// Main thread only, like every component.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  // Places the camera relative to its parent: `position`, and `eulerDegrees` applied z, x, y.
  void SetLocalPlacement(Vec3 position, Vec3 eulerDegrees);
  Vec3 localPosition() const;
  Vec3 localEulerAngles() const;
};

}  // namespace engine
