/*
 * Runs one or more runtimes in one process and checks what they share: which runtime the facades
 * answer from, when registered static state is reset, how a component finds its own runtime, and
 * where DateTime gets its time. MakeRuntime builds the runtimes over temporary directories, which
 * are declared first so that they are destroyed after the runtimes using them. The current runtime
 * and the registered resets are process-wide, so a runtime left alive by one test would disturb
 * the next.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "support/TempDir.h"

namespace {

using engine::Runtime;

int g_counter = 0;
void ResetCounter() { g_counter = 0; }
// Registers during static initialisation, before a test can start a runtime.
const bool kRegistered = engine::StaticState::Register("RuntimeTest.counter", &ResetCounter);

std::unique_ptr<Runtime> MakeRuntime(const testing_support::TempDir& dir,
                                     std::shared_ptr<engine::RealClock> clock = nullptr) {
  engine::RuntimeOptions o;
  o.dataDir = dir.path();
  o.logToStderr = false;
  o.realClock = std::move(clock);
  return std::make_unique<Runtime>(std::move(o));
}

class Probe : public engine::Component {};

TEST(RuntimeTest, StaticStateStartsAfreshWithEachRunAndAfterTheLastOneEnds) {
  ASSERT_TRUE(kRegistered);
  testing_support::TempDir a, b;
  g_counter = 5;
  auto first = MakeRuntime(a);
  EXPECT_EQ(g_counter, 0) << "a starting runtime resets";
  g_counter = 7;
  // A start resets even while another runtime is live, so the 7 set under the first one is lost.
  auto second = MakeRuntime(b);
  EXPECT_EQ(g_counter, 0);
  g_counter = 9;
  first.reset();
  EXPECT_EQ(g_counter, 9) << "ending one of two runtimes leaves the other's state alone";
  second.reset();
  EXPECT_EQ(g_counter, 0) << "the last runtime's end resets";
}

TEST(RuntimeTest, FacadesFailLoudlyWithoutARuntimeAndFollowTheNewestLiveOne) {
  EXPECT_FALSE(Runtime::HasCurrent());
  try {
    engine::Time::time();
    FAIL() << "a facade without a runtime must throw";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("no runtime is running"), std::string::npos) << e.what();
  }
  testing_support::TempDir a, b;
  auto first = MakeRuntime(a);
  auto second = MakeRuntime(b);
  EXPECT_EQ(&Runtime::Current(), second.get());
  second.reset();  // out of order is fine: the older one is current again, nothing dangles
  EXPECT_EQ(&Runtime::Current(), first.get());
  auto third = MakeRuntime(b);
  first.reset();
  EXPECT_EQ(&Runtime::Current(), third.get());
}

TEST(RuntimeTest, ComponentsReachTheirOwnRuntimeThroughTheirWorld) {
  testing_support::TempDir a, b;
  auto mine = MakeRuntime(a);
  auto* probe = mine->world.CreateObject("probe")->AddComponent<Probe>();
  auto newer = MakeRuntime(b);
  EXPECT_EQ(&probe->runtime(), mine.get());
  EXPECT_EQ(&Runtime::Current(), newer.get());
  // A world made on its own has no runtime, and it throws instead of falling back to the current
  // one, although newer is live here.
  engine::World loose;
  EXPECT_THROW(loose.runtime(), std::logic_error);
}

TEST(RuntimeTest, DateTimeReadsTheInjectedRealClock) {
  testing_support::TempDir a;
  // The test keeps its own shared handle to the clock so that it can advance time after the
  // runtime has taken it.
  auto clock = std::make_shared<engine::ManualClock>(engine::RealClock::TimePoint{std::chrono::seconds{1'800'000'000}}, 3600);
  auto rt = MakeRuntime(a, clock);
  EXPECT_EQ(engine::DateTime::UnixSeconds(), 1'800'000'000);
  clock->Advance(std::chrono::seconds(90));
  EXPECT_EQ(engine::DateTime::UnixSeconds(), 1'800'000'090);
  EXPECT_EQ(engine::DateTime::UtcOffsetSeconds(), 3600);
  EXPECT_EQ(engine::DateTime::Now() - engine::DateTime::UtcNow(), std::chrono::seconds(3600));
}

}  // namespace
