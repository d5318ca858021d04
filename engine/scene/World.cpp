#include "engine/scene/World.h"

#include <stdexcept>

#include <algorithm>

namespace engine {

Runtime& World::runtime() const {
  if (!runtime_) throw std::logic_error("engine: this world belongs to no runtime; make worlds through engine::Runtime");
  return *runtime_;
}

namespace {
bool InDyingTree(const GameObject* o) {
  for (; o; o = o->parent())
    if (o->IsTornDown()) return true;
  return false;
}
}  // namespace

World::World() = default;

World::~World() { Clear(); }

World::BuildScope::~BuildScope() {
  if (--w_.buildDepth_ > 0 || !std::exchange(w_.awakePending_, false)) return;
  // Components added inside the scope are the only ones of active objects not yet created: wake
  // the whole tree in order, parents first, as a loaded scene does.
  std::vector<Ref<GameObject>> roots;
  for (auto& r : w_.roots_) roots.push_back(r->ref());
  for (auto& ref : roots)
    if (GameObject* o = ref.get(); o && o->activeInHierarchy()) w_.Awaken(*o);
}

GameObject* World::CreateObject(std::string name, GameObject* parent, bool active) {
  std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name), active));
  GameObject* raw = owned.get();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else {
    roots_.push_back(std::move(owned));
  }
  return raw;
}

GameObject* World::CreateUIObject(std::string name, GameObject* parent, RectTransform rect, bool active) {
  GameObject* o = CreateObject(std::move(name), parent, active);
  o->rect = rect;
  return o;
}

std::unique_ptr<GameObject> World::Detach(GameObject* object) {
  auto& list = object->parent_ ? object->parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == object; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  object->parent_ = nullptr;
  return owned;
}

void World::SetParent(GameObject* object, GameObject* parent) {
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == object) return;  // an object cannot become its own descendant
  // Nothing moves into or out of a hierarchy while it is being destroyed.
  if (InDyingTree(object) || InDyingTree(parent)) return;
  bool wasActive = object->activeInHierarchy();
  auto owned = Detach(object);
  if (!owned) return;
  object->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(owned));
  bool nowActive = object->activeInHierarchy();
  if (wasActive && !nowActive) Deactivate(*object);
  if (!wasActive && nowActive) Activate(*object);
}

void World::OnAttached(Component& c) {
  components_.push_back(Ref<Component>(&c, c.life_));
  GameObject& o = *c.object_;
  if (!o.activeInHierarchy()) return;  // created at the object's first activation
  if (buildDepth_ > 0) {
    awakePending_ = true;
    return;
  }
  c.awoken_ = true;
  c.Awake();
  if (c.enabled_ && o.activeInHierarchy()) EnableComponent(c);
}

void World::EnableComponent(Component& c) {
  if (c.onEnableCalled_) return;
  c.onEnableCalled_ = true;
  c.OnEnable();
}

void World::DisableComponent(Component& c) {
  if (!c.onEnableCalled_) return;
  c.onEnableCalled_ = false;
  routines_.StopAllOf(&c);
  c.OnDisable();
}

// Awake (first time) and OnEnable for every component of an active subtree, parents first.
void World::Awaken(GameObject& root) {
  if (buildDepth_ > 0) {
    awakePending_ = true;
    return;
  }
  std::vector<Ref<Component>> todo;
  root.Visit(false, [&](const GameObject& o) {
    for (auto& c : o.components_) todo.push_back(Ref<Component>(c.get(), c->life_));
    return true;
  });
  for (auto& ref : todo) {
    Component* c = ref.get();
    if (!c || !c->object_->activeInHierarchy()) continue;  // an earlier Awake may have changed the tree
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->enabled_ && c->object_->activeInHierarchy()) EnableComponent(*c);
  }
}

void World::Activate(GameObject& o) { Awaken(o); }

void World::Deactivate(GameObject& o) {
  std::vector<Ref<Component>> todo;
  o.Visit(true, [&](const GameObject& x) {
    for (auto& c : x.components_) todo.push_back(Ref<Component>(c.get(), c->life_));
    return true;
  });
  for (auto& ref : todo)
    if (Component* c = ref.get()) {
      routines_.StopAllOf(c);
      DisableComponent(*c);
    }
}

void World::Destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  object->destroyRequested_ = true;
  pendingDestroy_.push_back(object->ref());
}

// Callbacks of a teardown may destroy further objects (their own parent, say): those are torn
// down at once but freed only when the outermost teardown is over, so no callback on the stack
// ever runs on freed memory.
void World::DestroyImmediate(GameObject* object) {
  if (!object) return;
  Teardown(*object);
  if (teardownDepth_ > 0) {
    toFree_.push_back(object->ref());
    return;
  }
  Detach(object);  // freed here, with its subtree
  while (!toFree_.empty()) {
    auto later = std::move(toFree_);
    toFree_.clear();
    for (auto& ref : later)
      if (GameObject* o = ref.get()) Detach(o);
  }
}

// OnDisable and OnDestroy for the subtree, children first, before anything is freed. Each object
// is torn down once; lists are walked as snapshots because callbacks may change them.
void World::Teardown(GameObject& o) {
  if (o.tornDown_) return;
  o.tornDown_ = true;
  ++teardownDepth_;
  std::vector<Ref<GameObject>> children;
  for (auto& child : o.children_) children.push_back(child->ref());
  for (auto& ref : children)
    if (GameObject* child = ref.get(); child && child->parent_ == &o) Teardown(*child);
  std::vector<Ref<Component>> components;
  for (auto& c : o.components_) components.push_back(Ref<Component>(c.get(), c->life_));
  for (auto& ref : components)
    if (Component* c = ref.get()) {
      routines_.StopAllOf(c);
      DisableComponent(*c);
    }
  for (auto& ref : components)
    if (Component* c = ref.get(); c && c->awoken_) c->OnDestroy();
  for (auto& ref : components)
    if (Component* c = ref.get()) c->RunAtDestroy();
  for (auto& ref : components)
    if (Component* c = ref.get()) routines_.StopAllOf(c);  // OnDestroy may not start new ones
  --teardownDepth_;
}

void World::DestroyPending() {
  while (!pendingDestroy_.empty()) {
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : batch)
      if (GameObject* o = ref.get()) DestroyImmediate(o);
  }
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->parent_) SetParent(object, nullptr);  // only roots survive scene loads
  object->persistent_ = true;
}

void World::RegisterScene(int buildIndex, std::string name, std::function<void(World&)> build) {
  scenes_[buildIndex] = {std::move(name), std::move(build)};
}

void World::LoadScene(int buildIndex) { pendingScene_ = buildIndex; }

void World::LoadSceneNow(int buildIndex) {
  auto it = scenes_.find(buildIndex);
  if (it == scenes_.end()) return;
  std::vector<Ref<GameObject>> old;
  for (auto& r : roots_)
    if (!r->persistent_) old.push_back(r->ref());
  for (auto& ref : old) DestroyImmediate(ref.get());  // an earlier teardown may have freed a later root
  activeScene_ = buildIndex;
  BuildScope scope(*this);
  it->second.build(*this);
}

void World::Clear() {
  pendingScene_ = -1;
  while (!roots_.empty()) DestroyImmediate(roots_.back().get());
  routines_.StopAll();
  tweens_.KillAll();
  components_.clear();
}

namespace {

// Calls `fn` with each object a name or "a/b/c" path reaches, in scene order: every object named a
// anywhere, then its child path b/c. `fn` returns false to stop.
template <class Fn>
void ForEachMatch(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view nameOrPath,
                  bool includeInactive, Fn&& fn) {
  auto slash = nameOrPath.find('/');
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
  bool going = true;
  for (auto& r : roots) {
    r->Visit(includeInactive, [&](const GameObject& o) {
      if (o.name() != first) return true;
      GameObject* candidate = rest.empty() ? const_cast<GameObject*>(&o) : o.Find(rest);
      if (candidate && (includeInactive || candidate->activeInHierarchy())) going = fn(candidate);
      return going;
    });
    if (!going) return;
  }
}

}  // namespace

GameObject* World::FindUnique(std::string_view nameOrPath, bool includeInactive, std::string* ambiguity) const {
  std::vector<GameObject*> found;
  ForEachMatch(roots_, nameOrPath, includeInactive, [&](GameObject* o) {
    found.push_back(o);
    return true;
  });
  if (found.size() == 1) return found.front();
  if (found.size() > 1 && ambiguity) {
    constexpr std::size_t kShown = 4;
    std::string paths;
    for (std::size_t i = 0; i < found.size() && i < kShown; ++i) paths += (i ? ", " : "") + found[i]->Path();
    if (found.size() > kShown) paths += " and " + std::to_string(found.size() - kShown) + " more";
    *ambiguity = "'" + std::string(nameOrPath) + "' reaches " + std::to_string(found.size()) +
                 (includeInactive ? " objects" : " active objects") + " (" + paths + "); name one by its path";
  }
  return nullptr;
}

std::map<std::string, std::vector<std::string>> World::DuplicateNames() const {
  std::map<std::string, std::vector<std::string>> bearers;
  for (auto& r : roots_)
    r->Visit(true, [&](const GameObject& o) {
      bearers[o.name()].push_back(o.Path());
      return true;
    });
  std::erase_if(bearers, [](auto& entry) { return entry.second.size() < 2; });
  return bearers;
}

GameObject* World::FindObject(std::string_view nameOrPath, bool includeInactive) const {
  GameObject* found = nullptr;
  ForEachMatch(roots_, nameOrPath, includeInactive, [&](GameObject* o) {
    found = o;
    return false;
  });
  return found;
}

// To the components that exist at the call, in creation order, each if it is awake, enabled and
// active when its turn comes (an earlier listener may change that); one created meanwhile hears
// the next notice.
template <class Fn>
void World::Notify(Fn&& fn) {
  auto snapshot = components_;
  for (auto& ref : snapshot)
    if (Component* c = ref.get(); c && c->awoken_ && c->isActiveAndEnabled()) fn(*c);
}

void World::SendApplicationPause(bool paused) {
  Notify([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SendApplicationQuit() {
  Notify([](Component& c) { c.OnApplicationQuit(); });
}

void World::Step(double realStep) {
  clock_.Advance(realStep);
  for (auto& hook : preFrame_) hook();

  std::erase_if(components_, [](auto& r) { return !r.IsAlive(); });
  auto snapshot = components_;  // components created during this frame start next frame
  for (auto& ref : snapshot) {
    Component* c = ref.get();
    if (c && !c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
  for (auto& ref : snapshot) {
    Component* c = ref.get();
    if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
  }
  routines_.Tick();
  tweens_.Update(clock_.deltaTime(), clock_.unscaledDeltaTime());
  DestroyPending();
  if (pendingScene_ >= 0) {
    int index = std::exchange(pendingScene_, -1);
    LoadSceneNow(index);
  }
  // By index and by copy: a hook may add another, which then runs in this same pass.
  for (std::size_t i = 0; i < postFrame_.size(); ++i) {
    std::function<void()> hook = postFrame_[i];
    hook();
  }
}

}  // namespace engine
