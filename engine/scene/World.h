#pragma once
// World: the scene tree and its frames.
//
// Step(dt) runs one frame: the clock advances, pre-frame hooks run (web polling), components that
// have not started get Start, every active component gets Update, routines resume, tweens advance,
// then objects whose destruction was asked are destroyed and a requested scene load happens.
// Everything runs on the calling (main) thread. The front ends step a world through the frame loop
// (engine/runtime/FrameLoop), which decides when frames run and how long they are.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/time/Clock.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/time/Tween.h"

namespace engine {

class Runtime;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Creation. An object made while a BuildScope is open gets its components' Awake when the scope
  // closes (so components can find one another on creation, as in a loaded scene).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr, bool active = true);
  GameObject* CreateUIObject(std::string name, GameObject* parent, RectTransform rect, bool active = true);
  class BuildScope {
   public:
    explicit BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    World& w_;
  };
  // Moves an object under a new parent (nullptr: to the roots), keeping its local placement.
  void SetParent(GameObject* object, GameObject* parent);

  // Destruction happens at the end of the frame; until then the object is still found.
  void Destroy(GameObject* object);
  // Tears the object down now (teardown of whole scenes and tests).
  void DestroyImmediate(GameObject* object);
  void DontDestroyOnLoad(GameObject* object);

  // Scenes by build index. LoadScene is carried out at the end of the current frame; LoadSceneNow at once.
  void RegisterScene(int buildIndex, std::string name, std::function<void(World&)> build);
  void LoadScene(int buildIndex);
  void LoadSceneNow(int buildIndex);
  int activeSceneIndex() const { return activeScene_; }
  // Destroys every object, the persistent ones too (end of the app).
  void Clear();

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // The first object a name or "a/b/c" path reaches: each object named a, in scene order, then its
  // child path b/c; active ones only unless includeInactive. Scenes made with SceneBuilder never
  // reach two objects with a scene-wide name; content instances may, so a lookup on a name a person
  // typed (the driver's) goes through FindUnique.
  GameObject* FindObject(std::string_view nameOrPath, bool includeInactive = false) const;
  // The object when exactly one matches; otherwise null, and when several match, `ambiguity` (if
  // given) says so for an error line: "'x' reaches 2 objects (a/x, b/x); name one by its path".
  GameObject* FindUnique(std::string_view nameOrPath, bool includeInactive = false, std::string* ambiguity = nullptr) const;
  // Each name borne by more than one object of the scene (inactive ones too), with the paths of its
  // bearers in scene order. In a scene made by SceneBuilder only the parts of repeated elements
  // appear here; anything else came in another way (content instances).
  std::map<std::string, std::vector<std::string>> DuplicateNames() const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& r : roots_)
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : roots_)
      for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }

  // Service slots for the one-per-scene managers: a manager sets itself in creation, others look it
  // up by type. A slot reads null once its manager is destroyed, so a lookup never dangles.
  template <class T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service ? Ref<Component>(service, service->life()) : Ref<Component>();
  }
  template <class T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  void Step(double realStep);
  // The application notices of Component, delivered now; the frame loop is their one sender.
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();
  void AddPreFrameHook(std::function<void()> hook) { preFrame_.push_back(std::move(hook)); }
  // Runs at the very end of every Step, after destruction and a pending scene load: for work that
  // must see everything the frame did (persisting what it queued).
  void AddPostFrameHook(std::function<void()> hook) { postFrame_.push_back(std::move(hook)); }

  // Something outside the scene that covers it for a while (an advert on screen): while the blocker
  // gives a reason, taps reach nothing (engine/render/Input). One blocker; a second replaces it.
  using InputBlocker = std::function<std::string()>;
  void SetInputBlocker(InputBlocker blocker) { inputBlocker_ = std::move(blocker); }
  // Why taps are refused now; empty when they are not.
  std::string InputBlockedBecause() const { return inputBlocker_ ? inputBlocker_() : std::string(); }
  // Every tap on the screen counts here, whatever it reaches: a short flourish ends at the next one.
  void NoteTap() { ++taps_; }
  std::uint64_t Taps() const { return taps_; }

  // The runtime this world belongs to; throws std::logic_error for a world outside any runtime.
  Runtime& runtime() const;
  void AttachRuntime(Runtime* runtime) { runtime_ = runtime; }

  GameClock& clock() { return clock_; }
  const GameClock& clock() const { return clock_; }
  RoutineScheduler& routines() { return routines_; }
  TweenManager& tweens() { return tweens_; }
  Rect screen() const { return screen_; }
  void SetScreenSize(float width, float height) { screen_ = {0, 0, width, height}; }

 private:
  friend class GameObject;
  friend class Component;
  void OnAttached(Component& c);
  void Activate(GameObject& o);
  void Deactivate(GameObject& o);
  void Teardown(GameObject& o);
  void Awaken(GameObject& root);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void DestroyPending();
  template <class Fn>
  void Notify(Fn&& fn);
  std::unique_ptr<GameObject> Detach(GameObject* object);

  struct SceneEntry {
    std::string name;
    std::function<void(World&)> build;
  };
  GameClock clock_;
  RoutineScheduler routines_{clock_};
  TweenManager tweens_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Ref<Component>> components_;  // in creation order, for Start and Update
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::map<int, SceneEntry> scenes_;
  std::vector<std::function<void()>> preFrame_;
  std::vector<std::function<void()>> postFrame_;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  int buildDepth_ = 0;
  int teardownDepth_ = 0;
  std::vector<Ref<GameObject>> toFree_;
  bool awakePending_ = false;
  Rect screen_{0, 0, 1080, 1920};
  Runtime* runtime_ = nullptr;
  std::map<std::type_index, Ref<Component>> services_;
  InputBlocker inputBlocker_;
  std::uint64_t taps_ = 0;
};

}  // namespace engine
