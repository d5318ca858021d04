#pragma once
// SceneView: a read-only view of a world that builds its draw list (engine/render/DrawList.h).
//
// One walk of the active hierarchy, parents before children, works out each object's screen
// rectangle, the opacity of its groups and what its groups allow, once, carrying them down to the
// children, instead of every consumer walking up the parents for each object. Nothing in the
// world is changed. Main thread only; build again after the scene changes.
#include "engine/render/DrawList.h"

namespace engine {

class World;

class SceneView {
 public:
  explicit SceneView(const World& world) : world_(world) {}

  DrawList Build() const;
  // The same into a list the caller keeps, so a renderer reuses its storage frame after frame.
  void Build(DrawList& list) const;

 private:
  const World& world_;
};

}  // namespace engine
