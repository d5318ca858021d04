#pragma once
// Camera: the view of a scene's world, for scenes whose objects are placed in a world larger than
// the screen (the home's maps). One per scene: the newest camera to wake is the one the scene view
// uses, and while its object is inactive or the component disabled nothing is viewed through it.
//
// What it sees: the objects below the camera's parent (every root when the camera is a root),
// except the camera's own subtree. Their laid-out positions are taken as world positions relative to
// the screen's centre, and the view maps them to the screen: the camera's world position (its
// transform composed with its parents', x and y) comes to the screen's centre, its rotation about z
// turns the view the other way, and `orthographicSize` (half the view's height in world units; 0
// for the screen's own units) sets the zoom. The placement is the transform's, so a placement set
// while the camera is hidden holds when it shows again. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace engine {

class Camera : public Component {
 public:
  float orthographicSize = 0;

 protected:
  void Awake() override { world().SetService(this); }
};

}  // namespace engine
