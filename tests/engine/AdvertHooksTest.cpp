// What the engine offers the advert manager and the headless driver: the master volume, the
// observers of time scale and opened addresses, the world's input blocker and owned callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/OwnedCallback.h"
#include "engine/render/Input.h"
#include "engine/runtime/Facades.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "support/RuntimeFixture.h"

namespace engine {
namespace {

// Each test works on the fixture's fresh runtime and drives the engine through its public calls.
// The hook tests install a lambda that records into a local or reads one, then compare the whole
// recorded sequence, so a surplus notification fails as surely as a missing one. The last test
// needs no hook: it ends the owners of several callbacks and checks that none of them runs again.
class AdvertHooksTest : public testing_support::RuntimeFixture {};

TEST_F(AdvertHooksTest, MasterVolumeStartsAtTheDeviceSettingAndReportsEachChange) {
  EXPECT_EQ(AudioListener::volume(), runtime->device.masterVolume);
  std::vector<float> heard;
  runtime->volume.SetObserver([&](float v) { heard.push_back(v); });
  struct Case {
    float set;
    float value;
  } const cases[] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-1, 0}, {std::nanf(""), 0}, {0.8f, 0.8f}};
  // The second 0.5 and the -1 that becomes 0 while the volume is already 0 leave the value as it
  // was, so six calls give three reports.
  for (const auto& c : cases) {
    AudioListener::SetVolume(c.set);
    EXPECT_EQ(AudioListener::volume(), c.value) << c.set;
  }
  EXPECT_EQ(heard, (std::vector<float>{0.5f, 0, 0.8f})) << "changes only; a negative volume is silence, NaN is ignored";

  DeviceProfile quiet = DeviceProfile::DefaultAndroidPhone();
  quiet.masterVolume = 0.25f;
  // The first runtime goes before the second is built, so the two never hold the same data folder
  // at once.
  runtime.reset();
  RuntimeOptions o;
  o.dataDir = dataDir.path();
  o.logToStderr = false;
  o.device = quiet;
  runtime = std::make_unique<Runtime>(std::move(o));
  EXPECT_EQ(AudioListener::volume(), 0.25f);
}

TEST_F(AdvertHooksTest, TimeScaleObserverHearsChangesOnly) {
  std::vector<float> heard;
  world().clock().SetTimeScaleObserver([&](float v) { heard.push_back(v); });
  // The scale starts at 1, so the first call is silent; -2 is held at 0 and reported as a change
  // from 0.5, and NaN leaves that 0 in place.
  for (float s : {1.0f, 0.0f, 0.0f, 0.5f, -2.0f, std::nanf(""), 1.0f}) Time::SetTimeScale(s);
  EXPECT_EQ(heard, (std::vector<float>{0, 0.5f, 0, 1}));
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(AdvertHooksTest, TheAddressObserverHearsEveryAddressOpenedOrRefused) {
  std::vector<std::pair<std::string, bool>> heard;
  // This launcher would accept the file address, so its refusal below has to come from the
  // engine's own check.
  runtime->urls.SetLauncher([](const std::string& url) { return url != "https://down.example"; });
  runtime->urls.SetObserver([&](const std::string& url, bool opened) { heard.emplace_back(url, opened); });
  Application::OpenURL("https://example.com");
  Application::OpenURL("file:///etc/passwd");
  Application::OpenURL("https://down.example");
  const std::vector<std::pair<std::string, bool>> expected{
      {"https://example.com", true}, {"file:///etc/passwd", false}, {"https://down.example", false}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(runtime->urls.History(), expected);
}

TEST_F(AdvertHooksTest, WhileTheInputBlockerGivesAReasonNoTapReachesAnything) {
  int clicks = 0;
  GameObject* button = world().CreateUIObject("btnPlay", nullptr, RectTransform::Fill());
  button->AddComponent<Image>();
  button->AddComponent<Button>()->AddListener([&] { ++clicks; });
  std::string reason;
  // The reason is captured by reference and asked for again at each tap, so changing the string is
  // enough to block or unblock; empty means no block.
  world().SetInputBlocker([&] { return reason; });
  EXPECT_TRUE(Tap("btnPlay").clicked);
  EXPECT_EQ(Input::Tappable(world()).size(), 1u);

  reason = "an advert is on screen";
  TapResult blocked = Tap("btnPlay");
  EXPECT_FALSE(blocked.clicked);
  EXPECT_EQ(blocked.error, "taps are blocked: an advert is on screen");
  // Tapping by screen position skips the lookup by name, and the blocker has to stop that route
  // too.
  EXPECT_FALSE(Input::Tap(world(), button->ScreenRect().Center()).clicked);
  EXPECT_TRUE(Input::Tappable(world()).empty());

  reason.clear();
  EXPECT_TRUE(Tap("btnPlay").clicked);
  // Only the first and last taps count: blocked ones are dropped, not kept for later.
  EXPECT_EQ(clicks, 2);
}

struct Counter : Component {
  int calls = 0;
  void Add(int n) { calls += n; }
};

TEST_F(AdvertHooksTest, AnOwnedCallbackIsSkippedOnceItsOwnerIsGone) {
  auto* counter = world().CreateObject("counter")->AddComponent<Counter>();
  OwnedCallback<int> member = OwnedCallback<int>::To<&Counter::Add>(counter);
  int lambdaCalls = 0;
  // The lambda never touches the counter; naming it as owner only ties the callback's life to it.
  OwnedCallback<int> lambda(counter, [&](int n) { lambdaCalls += n; });
  LifeToken token = std::make_shared<const bool>(true);
  int tokenCalls = 0;
  OwnedCallback<> byToken(token, [&] { ++tokenCalls; });
  OwnedCallback<> none;

  // The result tells whether the call was made.
  EXPECT_TRUE(member(2));
  EXPECT_TRUE(lambda(3));
  EXPECT_TRUE(byToken());
  EXPECT_FALSE(none());
  EXPECT_FALSE(none.IsSet());
  EXPECT_EQ(counter->calls, 2);

  // Copied while the owner is alive, to show that a copy follows the owner's life as well.
  OwnedCallback<int> copy = member;
  world().DestroyImmediate(&counter->gameObject());
  // The callback must not keep the token alive itself, or this reset would not end it.
  token.reset();
  for (const auto* c : {&member, &copy, &lambda}) {
    // A callback stays set after its owner dies; only IsCallable turns false.
    EXPECT_TRUE(c->IsSet());
    EXPECT_FALSE(c->IsCallable());
    EXPECT_FALSE((*c)(1)) << "never a call into a destroyed object";
  }
  EXPECT_FALSE(byToken());
  EXPECT_EQ(lambdaCalls, 3);
  EXPECT_EQ(tokenCalls, 1);
  EXPECT_FALSE(OwnedCallback<>(LifeToken(), [] {}).IsSet()) << "an owner that is already gone takes no callback";
}

}  // namespace
}  // namespace engine
