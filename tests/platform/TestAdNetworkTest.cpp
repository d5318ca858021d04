/*
 * Drives TestAdNetwork frame by frame and compares the notices it sends, with their exact times,
 * against expected lists. Make builds a network and wires its callbacks into heard, Step advances
 * the frame counter and calls Update, and Mark empties heard and sets the zero point for later
 * times. A typical test goes through Make, StartSdk, LoadReady and Mark, then acts, steps and
 * compares. The network's journal lines gather separately in lines and are counted or read as
 * text.
 */
#include "platform/TestAdNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// One notice as a short text with its time. Equality compares the double exactly, which works
// because the expected times are multiples of 1/8 s.
struct Heard {
  std::string what;
  double at;  // seconds after the mark
  friend bool operator==(const Heard&, const Heard&) = default;
};

// gtest uses this to print the lists when a comparison fails. It has to sit in the namespace of
// Heard to be found.
std::ostream& operator<<(std::ostream& out, const Heard& h) { return out << h.what << " @" << h.at; }

class TestAdNetworkTest : public ::testing::Test {
 protected:
  // Answers on the next frame, so the tests read in frames; a test that needs delays sets them.
  static TestAdNetworkConfig Quick() {
    TestAdNetworkConfig c;
    c.initDelay = 0;
    c.defaultUnit.loadDelay = 0;
    // Both times are whole numbers of frames, 40 and 16, so closing falls exactly on a frame.
    c.onScreenSeconds = 5;
    c.closeEarlySeconds = 2;
    c.reward = {3, "coins"};
    return c;
  }

  // Replaces any earlier network but leaves frame, heard and lines as they were. A test that calls
  // it in a loop therefore needs Mark before it compares. Now() hands the new network the time
  // already reached.
  void Make(TestAdNetworkConfig config) {
    net = std::make_unique<TestAdNetwork>(std::move(config), journal, Now());
    Listen();
  }

  // Frames of 1/8 s, a binary fraction, so times add up exactly.
  double Now() const { return frame * 0.125; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // The counter moves before Update, so a callback that reads Now() gets the time of the
      // running frame. The first step after a mark is thus at 0.125, not 0.
      ++frame;
      net->Update(Now());
    }
  }
  void Mark() {
    heard.clear();
    mark = Now();
  }
  void StartSdk() {
    net->SetSdkKey("test-key");
    // The key must be set first, because start-up without one is refused. The single step after it
    // is enough only when initDelay is 0, as in Quick.
    net->InitializeSdk();
    Step();
  }
  // Needs a started SDK and a unit whose loadDelay is 0, since it waits one frame. ASSERT_TRUE can
  // only be used in a function returning void, and on failure it leaves this helper, not the
  // calling test.
  void LoadReady(AdFormat format, const std::string& unit) {
    format == AdFormat::Rewarded ? net->LoadRewardedAd(unit) : net->LoadInterstitial(unit);
    Step();
    ASSERT_TRUE(format == AdFormat::Rewarded ? net->IsRewardedAdReady(unit) : net->IsInterstitialReady(unit));
  }
  // Counts the journal lines whose "e" equals the event. With extraKey it counts just those that
  // also contain that key, for example "error" or "ignored". Lines without "e" read as empty and
  // do not match a named event.
  std::size_t JournalCount(const std::string& event, const std::string& extraKey = "") const {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.value("e", "") == event && (extraKey.empty() || l.contains(extraKey));
    return n;
  }

  // Turns each callback into a text in heard. The unit id is dropped, while error codes and reward
  // contents are appended, as in "rewarded.reward:3 coins". A test that wants more replaces a
  // callback after Make, because Make sets them all again.
  void Listen() {
    // The time is taken when the callback runs, not when the request was made, and is relative to
    // the last Mark.
    auto add = [this](std::string what) { heard.push_back({std::move(what), Now() - mark}); };
    MediationCallbacks& c = net->callbacks;
    c.sdkInitialized = [add](const SdkConfiguration& s) { add(std::string("initialized:") + ToString(s.consentDialogState)); };
    auto ad = [add](std::string name) { return [add, name](const std::string&, const AdInfo&) { add(name); }; };
    auto failed = [add](std::string name) {
      return [add, name](const std::string&, int code) { add(name + ":" + std::to_string(code)); };
    };
    auto displayFailed = [add](std::string name) {
      return [add, name](const std::string&, int code, const AdInfo&) { add(name + ":" + std::to_string(code)); };
    };
    c.rewardedLoaded = ad("rewarded.loaded");
    c.rewardedLoadFailed = failed("rewarded.loadFailed");
    c.rewardedDisplayed = ad("rewarded.displayed");
    c.rewardedClicked = ad("rewarded.clicked");
    c.rewardedHidden = ad("rewarded.hidden");
    c.rewardedFailedToDisplay = displayFailed("rewarded.displayFailed");
    c.rewardedReceivedReward = [add](const std::string&, const AdReward& r, const AdInfo&) {
      add("rewarded.reward:" + std::to_string(r.amount) + " " + r.label);
    };
    c.interstitialLoaded = ad("interstitial.loaded");
    c.interstitialLoadFailed = failed("interstitial.loadFailed");
    c.interstitialDisplayed = ad("interstitial.displayed");
    c.interstitialClicked = ad("interstitial.clicked");
    c.interstitialHidden = ad("interstitial.hidden");
    c.interstitialFailedToDisplay = displayFailed("interstitial.displayFailed");
  }

  // lines, journal and net are declared in this order so that they end in reverse: the network
  // goes first, while the journal and its target still exist.
  std::vector<Journal::Line> lines;
  Journal journal{[this](const Journal::Line& l) { lines.push_back(l); }};
  std::unique_ptr<TestAdNetwork> net;
  std::vector<Heard> heard;
  // Runs on for the whole test. Mark stores an offset instead of resetting it, so the network
  // never sees time go backwards.
  int frame = 0;
  double mark = 0;
};

TEST_F(TestAdNetworkTest, NoticesComeOnALaterFrameNeverInsideTheCallThatCausedThem) {
  Make(Quick());
  net->SetSdkKey("test-key");
  net->InitializeSdk();
  EXPECT_TRUE(heard.empty());
  Step();
  // No Mark was needed: the mark starts at 0 and this is the first frame.
  EXPECT_EQ(heard, (std::vector<Heard>{{"initialized:does-not-apply", 0.125}}));

  // A load asked for inside a callback, with no delay, still waits for the next frame.
  net->callbacks.rewardedLoaded = [this](const std::string&, const AdInfo&) {
    heard.push_back({"rewarded.loaded", Now() - mark});
    net->LoadInterstitial("inter");
  };
  Mark();
  net->LoadRewardedAd("rew");
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(net->IsRewardedAdReady("rew"));  // ready only once the loaded notice is delivered
  Step();
  EXPECT_EQ(heard, (std::vector<Heard>{{"rewarded.loaded", 0.125}}));
  EXPECT_TRUE(net->IsRewardedAdReady("rew"));
  Step();
  // The inner request was made during the frame at 0.125 and is answered at 0.25. Update must not
  // pick up work that its own callbacks add.
  EXPECT_EQ(heard, (std::vector<Heard>{{"rewarded.loaded", 0.125}, {"interstitial.loaded", 0.25}}));
}

TEST_F(TestAdNetworkTest, StartUpDeliversTheConsentDialogStateAfterItsDelay) {
  struct Case {
    ConsentDialogState state;
    Delay delay;
    const char* heard;  // nullptr: never initialised
  };
  const Case cases[] = {{ConsentDialogState::NotDetermined, 0.5, "initialized:not-determined"},
                        {ConsentDialogState::Applies, 0.5, "initialized:applies"},
                        {ConsentDialogState::DoesNotApply, 0.5, "initialized:does-not-apply"},
                        {ConsentDialogState::Applies, std::nullopt, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.state));
    TestAdNetworkConfig config = Quick();
    config.consentDialogState = c.state;
    config.initDelay = c.delay;
    Make(config);
    // The frame counter carries on from the previous case, so each case measures from its own
    // mark.
    Mark();
    net->SetSdkKey("test-key");
    net->InitializeSdk();
    // Three frames make 0.375 s, one frame short of the 0.5 s delay.
    Step(3);
    EXPECT_TRUE(heard.empty()) << "before its delay";
    // Another 25 s, long enough to show a repeated notice, or one that arrives although the delay
    // is "never".
    Step(200);
    if (c.heard) {
      EXPECT_EQ(heard, (std::vector<Heard>{{c.heard, 0.5}}));
    } else {
      EXPECT_TRUE(heard.empty());
    }
    EXPECT_EQ(net->IsInitialized(), c.heard != nullptr);
  }
}

TEST_F(TestAdNetworkTest, WithoutAnSdkKeyStartUpIsRefusedAndLoadsFailUntilStarted) {
  Make(Quick());
  net->InitializeSdk();
  Step(10);
  EXPECT_FALSE(net->IsInitialized());
  // One error line after ten frames: the refused start is journaled once and not tried again by
  // the frames.
  EXPECT_EQ(JournalCount("init", "error"), 1u);

  Mark();
  net->LoadRewardedAd("rew");
  Step();
  // A load before start-up is not dropped silently. It is answered on the next frame through the
  // load-failed callback.
  EXPECT_EQ(heard, (std::vector<Heard>{{"rewarded.loadFailed:" + std::to_string(TestAdNetwork::kNotInitialized), 0.125}}));

  StartSdk();  // a key set later lets it start
  EXPECT_TRUE(net->IsInitialized());
}

TEST_F(TestAdNetworkTest, OneOutstandingLoadPerUnitHoweverOftenLoadingRestarts) {
  TestAdNetworkConfig config = Quick();
  config.defaultUnit.loadDelay = 1.0;
  config.units["empty"] = AdUnitBehaviour{false, 204, 1.0, std::nullopt};
  Make(config);
  StartSdk();
  Mark();
  // Each consent change restarts loading of both units.
  for (bool granted : {true, false, true}) {
    net->SetHasUserConsent(granted);
    net->LoadRewardedAd("rew");
    net->LoadRewardedAd("empty");
    Step();
  }
  EXPECT_TRUE(net->IsLoading(AdFormat::Rewarded, "rew"));
  Step(40);
  // Both answers come 1.0 s after the first request, although requests were repeated at 0.125 and
  // 0.25. A repeat neither restarts the delay nor adds a second notice.
  EXPECT_EQ(heard, (std::vector<Heard>{{"rewarded.loaded", 1.0}, {"rewarded.loadFailed:204", 1.0}}));
  // The second and third rounds each ask again for two units, which gives four ignored loads.
  EXPECT_EQ(JournalCount("load", "ignored"), 4u);

  net->LoadRewardedAd("rew");  // already loaded: nothing new
  Step(40);
  EXPECT_EQ(heard.size(), 2u);

  net->ShowRewardedAd("rew");
  EXPECT_FALSE(net->IsRewardedAdReady("rew")) << "a shown advert is used up";
  Mark();
  net->LoadRewardedAd("rew");  // may load again while the first is on screen
  Step(8);
  // The show request was made before the mark but no frame had run, so its displayed notice still
  // falls at 0.125. Eight frames are exactly the load delay of 1.0 s, well inside the 5 s on
  // screen.
  EXPECT_EQ(heard, (std::vector<Heard>{{"rewarded.displayed", 0.125}, {"rewarded.loaded", 1.0}}));
}

TEST_F(TestAdNetworkTest, ShowPoliciesGiveTheirCallbackSequences) {
  struct Case {
    AdFormat format;
    const char* policy;
    std::vector<Heard> heard;  // times after the show request
  };
  // With Quick an advert closes at 5 s, or at 2 s with close-early, which gives no reward.
  // Watching rewards before the hidden notice in the same frame, while late-reward 0.5 rewards
  // after it, at 5 + 0.5 = 5.5. Interstitials have no reward, so late-reward runs like watch for
  // them.
  const Case cases[] = {
      {AdFormat::Rewarded, "watch",
       {{"rewarded.displayed", 0.125}, {"rewarded.reward:3 coins", 5}, {"rewarded.hidden", 5}}},
      {AdFormat::Rewarded, "watch click",
       {{"rewarded.displayed", 0.125}, {"rewarded.clicked", 0.125}, {"rewarded.reward:3 coins", 5}, {"rewarded.hidden", 5}}},
      {AdFormat::Rewarded, "close-early", {{"rewarded.displayed", 0.125}, {"rewarded.hidden", 2}}},
      {AdFormat::Rewarded, "late-reward 0.5",
       {{"rewarded.displayed", 0.125}, {"rewarded.hidden", 5}, {"rewarded.reward:3 coins", 5.5}}},
      {AdFormat::Rewarded, "fail", {{"rewarded.displayFailed:-4205", 0.125}}},
      {AdFormat::Interstitial, "watch", {{"interstitial.displayed", 0.125}, {"interstitial.hidden", 5}}},
      {AdFormat::Interstitial, "late-reward 0.5 click",
       {{"interstitial.displayed", 0.125}, {"interstitial.clicked", 0.125}, {"interstitial.hidden", 5}}},
      {AdFormat::Interstitial, "close-early", {{"interstitial.displayed", 0.125}, {"interstitial.hidden", 2}}},
      {AdFormat::Interstitial, "fail", {{"interstitial.displayFailed:-4205", 0.125}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.format)) + " " + c.policy);
    Make(Quick());
    auto policy = AdShowPolicy::Parse(c.policy);
    // The policy is dereferenced next, so a text that does not parse must stop the test.
    ASSERT_TRUE(policy);
    net->SetShowPolicy(*policy);
    StartSdk();
    LoadReady(c.format, "unit");
    Mark();
    c.format == AdFormat::Rewarded ? net->ShowRewardedAd("unit") : net->ShowInterstitial("unit");
    EXPECT_TRUE(heard.empty());
    // Ten seconds, well past the latest expected notice at 5.5, so an extra one would make the
    // lists differ.
    Step(80);
    EXPECT_EQ(heard, c.heard);
    EXPECT_FALSE(net->IsShowing());
    EXPECT_FALSE(net->IsRewardedAdReady("unit") || net->IsInterstitialReady("unit")) << "used up";
  }
}

TEST_F(TestAdNetworkTest, PolicyNoneWithdrawsLoadedAdvertsAndRefusesFillUntilChanged) {
  Make(Quick());
  StartSdk();
  LoadReady(AdFormat::Rewarded, "rew");
  LoadReady(AdFormat::Interstitial, "inter");
  Mark();
  // Readiness is lost inside this call, but the notices about it wait for the next frame like any
  // other.
  net->SetShowPolicy(*AdShowPolicy::Parse("none"));
  EXPECT_FALSE(net->IsRewardedAdReady("rew"));
  EXPECT_FALSE(net->IsInterstitialReady("inter"));
  EXPECT_TRUE(heard.empty());
  Step();
  // The withdrawn adverts are reported as failed loads, one for each unit, so a listener learns
  // that it has to load again.
  EXPECT_EQ(heard, (std::vector<Heard>{{"rewarded.loadFailed:204", 0.125}, {"interstitial.loadFailed:204", 0.125}}));

  net->LoadRewardedAd("rew");
  Step();
  EXPECT_EQ(heard.back().what, "rewarded.loadFailed:204");
  net->SetShowPolicy(*AdShowPolicy::Parse("watch"));
  // Asks for a new load after the policy change, because the earlier advert was withdrawn and the
  // last request was refused.
  net->LoadRewardedAd("rew");
  Step();
  EXPECT_EQ(heard.back().what, "rewarded.loaded");
}

TEST_F(TestAdNetworkTest, ShowingWithoutAnAdvertOrOverAnotherFailsToDisplay) {
  Make(Quick());
  StartSdk();
  Mark();
  net->ShowRewardedAd("nothing");
  Step();
  EXPECT_EQ(heard, (std::vector<Heard>{{"rewarded.displayFailed:" + std::to_string(TestAdNetwork::kNotReady), 0.125}}));

  LoadReady(AdFormat::Rewarded, "first");
  LoadReady(AdFormat::Interstitial, "second");
  net->ShowRewardedAd("first");
  // The mark falls between the two show requests, but the first one's displayed notice is still
  // pending and so lands in heard.
  Mark();
  net->ShowInterstitial("second");
  Step();
  // The second request is refused although the first advert's displayed notice had not been
  // delivered yet: the network counts as showing from the request on. Both notices arrive in the
  // same frame, in request order.
  EXPECT_EQ(heard, (std::vector<Heard>{{"rewarded.displayed", 0.125},
                                       {"interstitial.displayFailed:" + std::to_string(TestAdNetwork::kAlreadyShowing), 0.125}}));
  EXPECT_TRUE(net->IsInterstitialReady("second")) << "an advert refused before it began is not used up";
}

TEST_F(TestAdNetworkTest, AdvertsNameTheirNetworkOrNone) {
  TestAdNetworkConfig config = Quick();
  // A missing network name has to reach the callback as nullopt, not as an empty text.
  config.units["anonymous"] = AdUnitBehaviour{true, 204, 0.0, std::nullopt};
  Make(config);
  std::vector<std::optional<std::string>> names;
  net->callbacks.rewardedLoaded = [&](const std::string&, const AdInfo& info) { names.push_back(info.networkName); };
  StartSdk();
  LoadReady(AdFormat::Rewarded, "named");
  LoadReady(AdFormat::Rewarded, "anonymous");
  EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"TestNetwork", std::nullopt}));
  EXPECT_EQ(net->GetAdInfo("named")->networkName, "TestNetwork");
  EXPECT_EQ(net->GetAdInfo("unknown"), std::nullopt);
}

TEST_F(TestAdNetworkTest, TheSdkKeyIsKeptButNeverJournaledAndConsentIsRecorded) {
  Make(Quick());
  net->SetSdkKey("k3y-that-must-stay-private");
  net->SetHasUserConsent(true);
  net->SetHasUserConsent(false);
  EXPECT_EQ(net->sdkKey(), "k3y-that-must-stay-private");
  EXPECT_EQ(net->userConsent(), false);
  for (const auto& l : lines) EXPECT_EQ(l.dump().find("k3y"), std::string::npos) << l.dump();
  // One line for each of the three setter calls. The key's line says only that a key was set.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].dump(), R"({"k":"ad","e":"sdk-key","set":true})");
  EXPECT_EQ(lines[2].dump(), R"({"k":"ad","e":"consent","granted":false})");
}

TEST_F(TestAdNetworkTest, BannersTheDebuggerAndRemoteVariablesAreRecorded) {
  TestAdNetworkConfig config = Quick();
  config.variables["greeting"] = "hello";
  Make(config);
  net->ShowBanner("ban");
  // No frame is stepped in this test: banner calls take effect and are journaled within the call
  // itself.
  EXPECT_EQ(JournalCount("banner", "error"), 1u) << "showing a banner never created";
  net->CreateBanner("ban", BannerPosition::TopCenter);
  net->SetBannerBackgroundColor("ban", engine::Color{0, 0, 0, 1});
  net->ShowBanner("ban");
  ASSERT_EQ(net->banners().count("ban"), 1u);
  EXPECT_TRUE(net->banners().at("ban").shown);
  EXPECT_EQ(net->banners().at("ban").position, BannerPosition::TopCenter);
  EXPECT_EQ(net->banners().at("ban").background, (engine::Color{0, 0, 0, 1}));
  net->HideBanner("ban");
  // Hiding clears shown but keeps the banner's entry, so at() still finds it.
  EXPECT_FALSE(net->banners().at("ban").shown);

  net->ShowMediationDebugger();
  EXPECT_EQ(net->debuggerShows(), 1);
  EXPECT_EQ(JournalCount("debugger"), 1u);
  EXPECT_EQ(net->GetVariable("greeting", "none"), "hello");
  EXPECT_EQ(net->GetVariable("absent", "none"), "none");
}

}  // namespace
}  // namespace platform
