#pragma once
// Component: behaviour attached to a scene object.
//
// Lifecycle, called by the world on the main thread:
//   Awake      once, when the object is created active, or at its first activation when created inactive
//   OnEnable   after Awake and on every later activation (object or component)
//   Start      once, before the component's first Update
//   Update     every frame while the object is active in the hierarchy and the component enabled
//   OnDisable  on deactivation and before destruction
//   OnDestroy  last, at the end of the frame in which Destroy was asked
// Routines started on a component stop when its object is deactivated or destroyed.
//
// Application notices, sent by the frame loop in creation order (the order of Update):
//   OnApplicationPause(true) when the app goes to the background, (false) when it comes back
//   OnApplicationQuit        once, before the app ends (after a pause notice)
// They reach only components that are enabled on an object active in the hierarchy, at the moment
// of the notice: an inactive or disabled component misses them and is not told later.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/time/Routine.h"

namespace engine {

class GameObject;
class Runtime;
class World;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& gameObject() const { return *object_; }
  World& world() const;
  // The engine services of the app this component runs in (include engine/runtime/Runtime.h to use them).
  Runtime& runtime() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Starts a timed routine owned by this component; it runs at once up to its first wait.
  Routine StartRoutine(Co routine);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

  template <class T>
  Ref<T> RefTo(T* self) const { return Ref<T>(self, life_); }
  const LifeToken& life() const { return life_; }

  // Runs `undo` right after OnDestroy, latest first: for members that must take back in
  // destruction what they did in creation (channel subscriptions leave this way).
  void AtDestroy(std::function<void()> undo) { atDestroy_.push_back(std::move(undo)); }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  LifeToken life_ = std::make_shared<const bool>(true);
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // between OnEnable and OnDisable
  std::vector<std::function<void()>> atDestroy_;
  void RunAtDestroy() {
    while (!atDestroy_.empty()) {
      auto undo = std::move(atDestroy_.back());
      atDestroy_.pop_back();
      undo();
    }
  }
};

}  // namespace engine
