// Scene references and channel subscriptions held by components: once their target or owner is
// gone they read empty or have left, whatever destroyed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/Channel.h"
#include "core/Subscriptions.h"
#include "engine/base/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "support/RuntimeFixture.h"

namespace {

// One channel with an argument and one without, so both shapes of join and raise are exercised.
// They are static and outlive a test, so a listener left behind by one case would still be counted
// in the next.
struct Pinged {
  static inline engine::Channel<int> OnPing{"ReferencesTest.OnPing"};
  static inline engine::Channel<> OnPong{"ReferencesTest.OnPong"};
};

// Holds references to other objects and joins two channels, as the managers do.
class Holder : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  engine::Ref<engine::Image> image;
  int pings = 0, pongs = 0;
  void OnPing(int n) { pings += n; }
  void OnPong() { ++pongs; }

 protected:
  void Awake() override {
    // Takes the world's service slot for Holder; the test expects it filled right after
    // AddComponent and empty once the holder is gone.
    world().SetService(this);
    subscriptions_.Join<&Holder::OnPing>(Pinged::OnPing, this);
    subscriptions_.Join<&Holder::OnPong>(Pinged::OnPong, this);
  }
  // A joined holder gains 100 pings here, so a holder that reads exactly 1 after Raise(1) has not
  // been through OnDestroy.
  void OnDestroy() override {
    // Still joined here: the member leaves right after OnDestroy, so a raise from OnDestroy arrives.
    Pinged::OnPing.Raise(100);
  }

 private:
  core::Subscriptions subscriptions_{*this};
};

class ReferencesTest : public testing_support::RuntimeFixture {};

TEST_F(ReferencesTest, DestroyedTargetsReadEmptyAndDestroyedListenersHaveLeft) {
  struct Case {
    std::string what;
    std::function<void(engine::World&, engine::GameObject* holder, engine::GameObject* target)> destroy;
    bool holderGone, targetGone;
  } cases[] = {
      {"target destroyed at the end of the frame", [](auto& w, auto*, auto* t) { w.Destroy(t); }, false, true},
      {"target destroyed at once", [](auto& w, auto*, auto* t) { w.DestroyImmediate(t); }, false, true},
      {"target's parent destroyed", [](auto& w, auto*, auto* t) { w.Destroy(t->parent()); }, false, true},
      {"holder destroyed", [](auto& w, auto* h, auto*) { w.Destroy(h); }, true, false},
      {"the whole scene cleared", [](auto& w, auto*, auto*) { w.Clear(); }, true, true},
      {"nothing destroyed", [](auto&, auto*, auto*) {}, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the holder exists, because its Awake adds two joins to these counts.
    auto listenersBefore = engine::ChannelRegistry::ListenerCounts();
    auto& w = world();
    engine::GameObject* parent = w.CreateObject("parent");
    engine::GameObject* target = w.CreateObject("target", parent);
    auto* image = target->AddComponent<engine::Image>();
    engine::GameObject* holderObject = w.CreateObject("holder");
    auto* holder = holderObject->AddComponent<Holder>();
    holder->target = target;
    holder->image = image;
    // The raw holder pointer dangles once the object is destroyed, so this reference is what tells
    // whether the holder is still there.
    engine::Ref<Holder> holderRef = holder;
    ASSERT_EQ(w.Service<Holder>(), holder);

    c.destroy(w, holderObject, target);
    // Destroy takes effect at the end of a frame, so one has to run before the checks;
    // DestroyImmediate would not need it.
    Frames(1);

    EXPECT_EQ(!holderRef, c.holderGone);
    EXPECT_EQ(w.Service<Holder>() == nullptr, c.holderGone) << "the service slot follows its manager";
    if (!c.holderGone) {
      EXPECT_EQ(!holder->target, c.targetGone);
      EXPECT_EQ(holder->image.get() == nullptr, c.targetGone) << "a component of a destroyed object reads empty too";
      Pinged::OnPing.Raise(1);
      Pinged::OnPong.Raise();
      EXPECT_EQ(holder->pings, 1);
      EXPECT_EQ(holder->pongs, 1);
    } else {
      EXPECT_EQ(engine::ChannelRegistry::ListenerCounts(), listenersBefore) << "every join has been left";
      Pinged::OnPing.Raise(1);  // would reach freed memory (and ASan) if the holder were still joined
    }
    // Empties the world for the next case. A holder that survived goes here, so the counts must be
    // back at the baseline whichever way the case went.
    w.Clear();
    EXPECT_EQ(engine::ChannelRegistry::ListenerCounts(), listenersBefore);
  }
}

TEST_F(ReferencesTest, SubscriptionsWithoutAnOwnerLeaveWhenTheyEnd) {
  struct Counter {
    int n = 0;
    void OnPing(int v) { n += v; }
  } counter;
  {
    // Built without an owner, so the end of this block is what takes the joins out. The counter is
    // declared outside because it must outlive joins that call into it.
    core::Subscriptions subscriptions;
    subscriptions.Join<&Counter::OnPing>(Pinged::OnPing, &counter);
    // Joining the same method twice is not merged: both joins are called, so one Raise(1) adds 2.
    subscriptions.Join<&Counter::OnPing>(Pinged::OnPing, &counter);
    Pinged::OnPing.Raise(1);
    EXPECT_EQ(counter.n, 2);
  }
  Pinged::OnPing.Raise(1);
  EXPECT_EQ(counter.n, 2);
  EXPECT_EQ(Pinged::OnPing.ListenerCount(), 0u);
}

}  // namespace
