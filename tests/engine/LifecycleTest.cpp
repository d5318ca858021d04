/*
 * Pins when World calls each component callback, mostly by letting Recorder components append
 * "name.Callback" entries to a Journal and comparing the whole journal. Awake and OnEnable run as
 * soon as a component sits on an active object, while Start and Update come from Step. Destroy and
 * LoadScene take effect at the end of a frame; DestroyImmediate and LoadSceneNow act within the
 * call. Further tests cover lookups, layout rectangles, templates and callbacks that change the
 * tree during teardown.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/Template.h"
#include "engine/scene/World.h"
#include "support/Recorder.h"

using engine::GameObject;
using engine::World;
using testing_support::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Finds its partner on Awake: works only if every component of a built scene exists before any Awake.
class Seeker : public engine::Component {
 public:
  Recorder* found = nullptr;

 protected:
  void Awake() override { found = world().FindObjectOfType<Recorder>(); }
};

// Asks for its own object's destruction from inside its own callback, so the object has to stay
// alive until Update has returned.
class SelfDestroyer : public engine::Component {
 protected:
  void Update() override { world().Destroy(&gameObject()); }
};

}  // namespace

TEST(Lifecycle, FullOrderFromCreationToDestruction) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  GameObject* o = world.CreateObject("a");
  o->AddComponent<Recorder>(&j, "a");
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));
  // The first Step yields Start and then Update; the second yields only Update, since Start runs
  // once in a component's life.
  world.Step(0.1);
  world.Step(0.1);
  o->SetActive(false);
  o->SetActive(true);
  // A marked object still takes part in the next Step: the journal shows one more Update before
  // OnDisable and OnDestroy.
  world.Destroy(o);
  EXPECT_NE(world.FindObject("a"), nullptr) << "destruction waits for the end of the frame";
  world.Step(0.1);
  // The second argument includes inactive objects, so null here means the object is gone and not
  // merely hidden.
  EXPECT_EQ(world.FindObject("a", true), nullptr);
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update", "a.OnDisable", "a.OnEnable",
                        "a.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  GameObject* parent = world.CreateObject("parent", nullptr, false);
  // The child is active in itself; it is the inactive parent that holds back its callbacks.
  GameObject* child = world.CreateObject("child", parent);
  child->AddComponent<Recorder>(&j, "c");
  world.Step(0.1);
  EXPECT_TRUE(j.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // Awake and OnEnable run inside this call, without waiting for a Step.
  parent->SetActive(true);
  EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable"}));
  world.Step(0.1);
  EXPECT_EQ(j.back(), "c.Update");
  // Destroying a never-activated object calls nothing on its components.
  Journal k;
  GameObject* dormant = world.CreateObject("dormant", nullptr, false);
  // k is declared after world and is destroyed before it, so a Recorder that writes to k must be
  // gone by the end of the test. The Destroy and Step below see to that.
  dormant->AddComponent<Recorder>(&k, "d");
  world.Destroy(dormant);
  world.Step(0.1);
  EXPECT_TRUE(k.empty());
}

TEST(Lifecycle, BuildScopeDefersAwakeUntilTheWholeSceneExists) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  Seeker* seeker = nullptr;
  {
    World::BuildScope scope(world);
    // Created before the Recorder it looks for. If Awake ran at once it would find nothing, so a
    // non-null result proves that it waited for the scope to close.
    seeker = world.CreateObject("seeker")->AddComponent<Seeker>();
    world.CreateObject("rec")->AddComponent<Recorder>(&j, "r");
    EXPECT_TRUE(j.empty());
  }
  EXPECT_NE(seeker->found, nullptr);
  EXPECT_EQ(j, (Journal{"r.Awake", "r.OnEnable"}));
}

TEST(Lifecycle, ComponentCreatedDuringAFrameStartsNextFrame) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  class Spawner : public engine::Component {
   public:
    Journal* j;
    bool done = false;

   protected:
    void Update() override {
      // Without this guard each frame would spawn another object and the journal of the second
      // Step would not match.
      if (done) return;
      done = true;
      // Runs in the middle of an Update pass: the new component gets Awake and OnEnable at once,
      // but its Start and first Update wait for the next Step.
      world().CreateObject("late")->AddComponent<Recorder>(j, "late");
    }
  };
  world.CreateObject("spawner")->AddComponent<Spawner>()->j = &j;
  world.Step(0.1);
  EXPECT_EQ(j, (Journal{"late.Awake", "late.OnEnable"}));
  world.Step(0.1);
  EXPECT_EQ(j, (Journal{"late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
}

TEST(Lifecycle, FindsComponentsOnObjectChildrenAndScene) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  GameObject* root = world.CreateObject("root");
  GameObject* hidden = world.CreateObject("hidden", root, false);
  hidden->AddComponent<Recorder>(&j, "h");
  // Component lookups skip inactive objects unless true is passed, both below an object and across
  // the world.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(world.FindObjectOfType<Recorder>(true), nullptr);
  EXPECT_EQ(world.FindObject("root/hidden", true), hidden);
  // Find on an object needs no such flag to reach an inactive child. A path with a missing part
  // gives null.
  EXPECT_EQ(root->Find("hidden"), hidden);
  EXPECT_EQ(root->Find("hidden/none"), nullptr);
}

TEST(Lifecycle, SelfDestroyInUpdateIsSafeAndRefsAnswerNull) {
  World world;
  GameObject* o = world.CreateObject("doomed");
  o->AddComponent<SelfDestroyer>();
  // Taken while the object is alive, because o dangles after the Step; the ref then tests false
  // instead.
  auto ref = o->ref();
  world.Step(0.1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(world.roots().empty());
}

TEST(Lifecycle, SceneLoadReplacesObjectsExceptPersistentOnes) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  class Loader : public engine::Component {
   protected:
    void Start() override { world().LoadScene(1); }
  };
  world.RegisterScene(0, "loader", [](World& w) { w.CreateObject("Loader")->AddComponent<Loader>(); });
  world.RegisterScene(1, "game", [&](World& w) { w.CreateObject("Game")->AddComponent<Recorder>(&j, "g"); });
  world.LoadSceneNow(0);
  // Created after scene 0 was loaded, so it would go with that scene if it were not marked
  // persistent on the next line.
  GameObject* keeper = world.CreateObject("keeper");
  world.DontDestroyOnLoad(keeper);
  EXPECT_EQ(world.activeSceneIndex(), 0);
  world.Step(0.1);  // Loader starts, asks for scene 1; the load happens at the end of the frame
  EXPECT_EQ(world.activeSceneIndex(), 1);
  EXPECT_EQ(world.FindObject("Loader"), nullptr);
  EXPECT_NE(world.FindObject("keeper"), nullptr);
  EXPECT_NE(world.FindObject("Game"), nullptr);
  // Scene 1 was built at the end of the frame, so its Recorder has been woken but gets no Start
  // before another Step.
  EXPECT_EQ(j, (Journal{"g.Awake", "g.OnEnable"}));
}

TEST(Lifecycle, LayoutRectangleFollowsAnchorsPivotAndParent) {
  World world;
  world.SetScreenSize(1000, 2000);
  GameObject* panel = world.CreateUIObject("panel", nullptr, engine::RectTransform::Fill());
  engine::RectTransform corner;
  // The anchor lies at (1000, 0) of the 1000 x 2000 panel and the offset moves the pivot to (990,
  // 20). The pivot is the rectangle's own x = 1 edge, so x = 990 - 100 = 890 and y = 20.
  corner.anchorMin = corner.anchorMax = {1, 0};
  corner.pivot = {1, 0};
  corner.anchoredPosition = {-10, 20};
  corner.sizeDelta = {100, 50};
  GameObject* button = world.CreateUIObject("button", panel, corner);
  engine::Rect r = button->ScreenRect();
  EXPECT_FLOAT_EQ(r.x, 890);
  EXPECT_FLOAT_EQ(r.y, 20);
  EXPECT_FLOAT_EQ(r.width, 100);
  EXPECT_FLOAT_EQ(r.height, 50);
  // The pivot stays at x = 990 while the width halves to 50, so the left edge moves to 940.
  button->transform.localScale = {0.5f, 0.5f, 1};
  EXPECT_FLOAT_EQ(button->ScreenRect().x, 940) << "scaled about the pivot";
}

TEST(Lifecycle, TemplateInstantiatedDuringUpdateExistsAtOnceAndStartsNextFrame) {
  static Journal* journal = nullptr;
  Journal j;
  journal = &j;
  // Register is a static call, so the factory can outlast this test. It therefore reaches the
  // journal through a static pointer and captures no local.
  engine::ComponentRegistry::Register("JournalRecorder", [](GameObject& o, const nlohmann::json&, const engine::InstanceContext&) {
    o.AddComponent<Recorder>(journal, o.name());
  });
  engine::ObjectTemplate t;
  t.name = "spawned";
  t.components = {{"JournalRecorder", nlohmann::json::object()}};
  engine::ObjectTemplate child;
  child.name = "child";
  child.components = {{"JournalRecorder", nlohmann::json::object()}};
  t.children.push_back(child);

  class Spawner : public engine::Component {
   public:
    const engine::ObjectTemplate* what = nullptr;
    GameObject* made = nullptr;

   protected:
    void Update() override {
      // The result doubles as the guard, so the template is instantiated once only.
      if (made) return;
      made = engine::ComponentRegistry::Instantiate(world(), *what, &gameObject());
      made->Find("child")->SetName("child");  // usable at once
    }
  };
  World world;
  auto* spawner = world.CreateObject("spawner")->AddComponent<Spawner>();
  spawner->what = &t;
  world.Step(0.1);
  ASSERT_NE(spawner->made, nullptr);
  EXPECT_EQ(j, (Journal{"spawned.Awake", "spawned.OnEnable", "child.Awake", "child.OnEnable"}));
  world.Step(0.1);
  // Awake and OnEnable go object by object, the parent's pair before the child's, whereas both
  // Starts come before the first Update.
  EXPECT_EQ(j, (Journal{"spawned.Awake", "spawned.OnEnable", "child.Awake", "child.OnEnable", "spawned.Start",
                        "child.Start", "spawned.Update", "child.Update"}));
  world.Clear();
  // j is about to go out of scope, and the registered factory must not keep its address.
  journal = nullptr;
}

namespace {

// Does something drastic when it is destroyed, and counts its own teardowns.
class Drastic : public engine::Component {
 public:
  // An empty hook does nothing, so each test sets only the moment it wants to disturb.
  std::function<void(Drastic&)> onDisable, onDestroy;
  int* destroyed = nullptr;

 protected:
  void OnDisable() override {
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    // Counted before the hook runs, so a second teardown of the same component, started by its own
    // hook, would show up as 2.
    if (destroyed) ++*destroyed;
    if (onDestroy) onDestroy(*this);
  }
};

}  // namespace

TEST(Lifecycle, DestructionCallbacksThatChangeTheTreeAreSafe) {
  World world;
  int childDestroyed = 0, parentDestroyed = 0;
  // A child that tries to leave for a pool while its parent is destroyed stays and dies with it.
  GameObject* pool = world.CreateObject("pool");
  GameObject* parent = world.CreateObject("parent");
  GameObject* child = world.CreateObject("child", parent);
  auto* c = child->AddComponent<Drastic>();
  c->destroyed = &childDestroyed;
  // The move is asked for while the parent is being destroyed and has no effect, which is why the
  // pool ends with no children.
  c->onDisable = [&](Drastic& d) { d.world().SetParent(&d.gameObject(), pool); };
  // The parent frees its child itself on its way out.
  auto* p = parent->AddComponent<Drastic>();
  p->destroyed = &parentDestroyed;
  // The child is already due to go with its parent. Asking for it again here must not tear it down
  // twice.
  p->onDestroy = [](Drastic& d) { d.world().DestroyImmediate(d.gameObject().Find("child")); };
  world.DestroyImmediate(parent);
  EXPECT_EQ(childDestroyed, 1) << "torn down once";
  EXPECT_EQ(parentDestroyed, 1);
  EXPECT_EQ(pool->childCount(), 0u);

  // A child that destroys its own parent, and roots that destroy each other in a scene load.
  int destroyed = 0;
  world.RegisterScene(0, "a", [&](World& w) {
    GameObject* first = w.CreateObject("first");
    GameObject* second = w.CreateObject("second");
    auto* d = first->AddComponent<Drastic>();
    d->destroyed = &destroyed;
    // second is captured by value because the hook runs long after this builder has returned and
    // its locals are gone.
    d->onDestroy = [second](Drastic& self) { self.world().DestroyImmediate(second); };
    GameObject* kid = w.CreateObject("kid", second);
    auto* k = kid->AddComponent<Drastic>();
    k->destroyed = &destroyed;
    // Tearing down first destroys second, whose child then asks for second to be destroyed again
    // from within that same teardown.
    k->onDestroy = [](Drastic& self) { self.world().DestroyImmediate(self.gameObject().parent()); };
  });
  world.RegisterScene(1, "b", [](World& w) { w.CreateObject("next"); });
  world.LoadSceneNow(0);
  world.LoadSceneNow(1);  // ASan would catch any use of a freed object here
  // One for first and one for kid; second carries no Drastic and adds nothing.
  EXPECT_EQ(destroyed, 2);
  EXPECT_NE(world.FindObject("next"), nullptr);
  EXPECT_EQ(world.FindObject("first"), nullptr);
  EXPECT_EQ(world.FindObject("second"), nullptr);
}
