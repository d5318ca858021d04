// The SDK's advert manager on the real test-advert network and attribution stand-in of a phone.
#include "sdk/adverts/AdManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Input.h"
#include "engine/runtime/Facades.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/consent/DataPermissionPanel.h"
#include "support/RecordingEndpoint.h"
#include "support/RuntimeFixture.h"
#include "support/TestAdverts.h"

namespace Tandem {
namespace {

using testing_support::TestAdverts;
using Strings = std::vector<std::string>;

// A step that binary fractions hold exactly, so "1.0 s after" is a whole number of frames.
constexpr double kStep = 0.0625;

// One recorded change of the time scale or the volume. Times are compared exactly, which works
// because frames advance by kStep and the sums stay exact in binary.
struct Change {
  double at;
  float value;
  friend bool operator==(const Change&, const Change&) = default;
};
// Lets a failed comparison print its changes in readable form.
std::ostream& operator<<(std::ostream& out, const Change& c) { return out << c.value << " at " << c.at; }

// Runs the manager against a simulated phone and records what can be seen from outside: analytics
// events, log lines, changes of time scale and volume, and the callbacks of each show. Tests
// compare these records with the network's own journal in ads. A usual test calls Start, waits
// with RunUntilReady, sets the game's state, shows an advert and runs on past its end.
class AdManagerTest : public testing_support::RuntimeFixture {
 protected:
  std::shared_ptr<testing_support::RecordingEndpoint> endpoint = std::make_shared<testing_support::RecordingEndpoint>();
  std::unique_ptr<TestAdverts> ads;
  std::vector<Change> timeScales, volumes;
  // What the callers of the shows heard: the reward flags and closes, with when and how paused.
  std::vector<bool> rewards;
  std::vector<double> rewardAt, closeAt;
  std::vector<float> timeScaleAtReward;
  Strings logLines;
  // Stands for the scene object that asked for the advert.
  engine::LifeToken asker = std::make_shared<const bool>(true);

  // Reinstall calls this again, so it must hook up whichever runtime and endpoint are current.
  void SetUp() override {
    Analytics::AddEndpoint(endpoint);
    world().clock().SetTimeScaleObserver([this](float v) { timeScales.push_back({Now(), v}); });
    runtime->volume.SetObserver([this](float v) { volumes.push_back({Now(), v}); });
    runtime->log.AddSink([this](engine::Severity, std::string_view text) { logLines.emplace_back(text); });
  }
  // The phone ends before the runtime. The runtime's end hides a consent screen still shown, which
  // puts the volume back: the observers must not outlive this fixture's records.
  void TearDown() override {
    ads.reset();
    StopObserving();
  }
  // An empty function takes the place of each observer, and with it goes the pointer to this
  // fixture.
  void StopObserving() {
    world().clock().SetTimeScaleObserver({});
    runtime->volume.SetObserver({});
  }

  // A new install for the next case of a table: a new runtime on an emptied data folder.
  void Reinstall() {
    // The order matters: the phone works on the runtime and goes first, then the observers, then
    // the runtime.
    ads.reset();
    StopObserving();
    runtime.reset();
    runtime = MakeRuntime();
    // The new runtime opens the same folder, so consent answers and counters of the last case
    // would still be there without this.
    runtime->prefs.DeleteAll();
    endpoint = std::make_shared<testing_support::RecordingEndpoint>();
    // The callbacks and observers write into the fixture, not the runtime, so their records must
    // be emptied by hand.
    timeScales.clear(), volumes.clear(), rewards.clear(), rewardAt.clear(), closeAt.clear(), timeScaleAtReward.clear();
    logLines.clear();
    SetUp();
  }

  void Start(const std::string& platformConfig = "{}") {
    ads = std::make_unique<TestAdverts>(*runtime, platformConfig);
    // This leaves only Start on failure; the test goes on.
    ASSERT_NE(ads->manager, nullptr);
  }
  // Unscaled time keeps running while an advert holds the time scale at 0. On scaled time a pause
  // would seem to take no time at all.
  double Now() const { return runtime->world.clock().unscaledTime(); }
  AdManager& manager() { return *ads->manager; }
  // Steps by kStep, so a moment read afterwards lies on the same grid as the recorded changes. The
  // result is false when maxSeconds pass first, which is why callers assert it.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30) { return ads->RunUntil(done, maxSeconds, kStep); }
  void Run(double seconds) { Wait(seconds, kStep); }
  bool RunUntilReady() { return ads->RunUntilRewardedReady(kStep); }

  AdManager::RewardedCallback Rewarded() {
    return AdManager::RewardedCallback(asker, [this](bool granted) {
      rewards.push_back(granted);
      rewardAt.push_back(Now());
      // Read inside the callback, since the game may resume later in the same frame: 0 here means
      // the reward came during the pause.
      timeScaleAtReward.push_back(engine::Time::timeScale());
    });
  }
  AdManager::ClosedCallback Closed() {
    return AdManager::ClosedCallback(asker, [this] { closeAt.push_back(Now()); });
  }
  void Show(const std::string& source = "ContinueButton") { manager().ShowRewardedAd(source, Rewarded(), Closed()); }

  // The game as it runs before the advert: half speed, volume 0.8.
  void SetGameState(float timeScale, float volume) {
    // The two calls are themselves recorded, so the lists are emptied afterwards and then hold
    // only what the advert changes.
    world().clock().SetTimeScale(timeScale);
    runtime->volume.Set(volume);
    timeScales.clear();
    volumes.clear();
  }

  // The consent screen's page while it is shown: none, or the one page that is active.
  std::vector<int> ConsentPagesShown() const {
    // Each active page is listed, so two pages shown at once would appear as two numbers and not
    // pass for one.
    std::vector<int> shown;
    if (!DataPermissionPanel::IsPanelActive()) return shown;
    for (int i = 0; i < 4; ++i)
      if (runtime->world.FindObject("pages" + std::to_string(i))) shown.push_back(i);
    return shown;
  }
  Strings Events() const {
    Strings names;
    for (const auto& [name, params] : endpoint->events) names.push_back(name);
    return names;
  }
  // Finds the first event of that name, or null. The pointer leads into the endpoint's list, so
  // use it before more events are recorded or the list is cleared.
  const EventParams* Event(const std::string& name) const {
    for (const auto& [n, params] : endpoint->events)
      if (n == name) return &params;
    return nullptr;
  }
  // Loads at or after `at`.
  std::size_t LoadsSince(double at, const std::string& format) const {
    // The bound is inclusive on purpose: a reload asked for in the very frame in which an advert
    // hides counts as coming after it.
    std::size_t loads = 0;
    for (double t : LoadTimes(format)) loads += t >= at ? 1 : 0;
    return loads;
  }
  // Loads the network took up (not those it ignored as outstanding or loaded).
  std::vector<double> LoadTimes(const std::string& format) const {
    std::vector<double> times;
    // The journal also notes loads that the network turned down, marked "ignored". Counting those
    // would make a manager that asks twice look like one that loads twice.
    for (const auto& n : ads->journal)
      if (n.line["k"] == "ad" && n.line["e"] == "load" && n.line["format"] == format && !n.line.contains("ignored"))
        times.push_back(n.at);
    return times;
  }
  Strings AdeventLines() const {
    Strings out;
    for (const auto& l : logLines)
      if (l.starts_with("adevent: ")) out.push_back(l.substr(9));
    return out;
  }
};

// ---- start-up and consent ----

TEST_F(AdManagerTest, StartsOnItsOwnObjectAfterTheFirstSceneAndSurvivesSceneLoads) {
  // The manager is held back so that the test can make the start-up call itself.
  ads = std::make_unique<TestAdverts>(*runtime, "{}", /*startManager=*/false);
  AdManager::OnFirstSceneLoaded();
  engine::GameObject* object = world().FindObject("TandemAdManager");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetComponent<AdManager>(), AdManager::Instance());
  EXPECT_EQ(ads->network().sdkKey(), Analytics::settings.MediationSDKKey);
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), "TandemAdManager::Init"), logLines.end());
  // The mediation key must not turn up in a log line or in the network's journal, so each entry is
  // searched for it.
  for (const auto& l : logLines) EXPECT_EQ(l.find(Analytics::settings.MediationSDKKey), std::string::npos) << l;
  for (const auto& n : ads->journal) EXPECT_EQ(n.line.dump().find(Analytics::settings.MediationSDKKey), std::string::npos);

  // After a load of an empty scene the start-up call comes a second time. It must find the manager
  // that survived: same object, one component, one init.
  world().RegisterScene(0, "Empty", [](engine::World&) {});
  world().LoadSceneNow(0);
  AdManager::OnFirstSceneLoaded();
  EXPECT_EQ(world().FindObject("TandemAdManager"), object);
  EXPECT_EQ(world().FindObjectsOfType<AdManager>().size(), 1u);
  EXPECT_EQ(ads->Count("init"), 1u);
}

TEST_F(AdManagerTest, ManualInitLeavesTheStartToTheFirstUseOfInstance) {
  ads = std::make_unique<TestAdverts>(*runtime, "{}", /*startManager=*/false);
  // Set before the start-up call, which reads it. The two seconds that follow show that nothing
  // starts later by itself; the first call of Instance then creates the manager.
  Analytics::settings.ManualAdManagerInit = true;
  AdManager::OnFirstSceneLoaded();
  Run(2);
  EXPECT_EQ(world().FindObject("TandemAdManager"), nullptr);
  EXPECT_EQ(ads->Count("init"), 0u);
  ASSERT_NE(AdManager::Instance(), nullptr);
  EXPECT_EQ(ads->Count("init"), 1u);
}

TEST_F(AdManagerTest, WithoutAPhoneThereIsNoManagerAndNothingToShow) {
  // No TestAdverts is made here, so there is no phone, and Instance answers null without leaving
  // an object behind.
  EXPECT_EQ(AdManager::Instance(), nullptr);
  EXPECT_EQ(world().FindObject("TandemAdManager"), nullptr);
}

TEST_F(AdManagerTest, ConsentDecidesTheScreenAndTheAttributionModeAndLoadingStartsAnyway) {
  // The stored answers act separately where consent applies. Advertising decides what the network
  // is told: 1 gives true, 0 or no answer gives false. Analytics decides the attribution mode: 1
  // switches offline off, 0 or no answer switches it on. The screen opens on page 0 unless both
  // are 1. Where consent does not apply or is undetermined, stored answers have no effect.
  struct Case {
    const char* dialog;
    std::optional<int> analytics, advertising;  // stored earlier; none: never asked
    Strings events;                            // the manager's custom events, in order
    // None means the network was never told anything, which is different from being told false.
    std::optional<bool> mediationConsent;
    std::vector<int> pages;
    // The calls that switched attribution offline (true) or online (false), in order; an empty
    // list means no call.
    std::vector<bool> offlineChanges;
  } const cases[] = {
      {"applies", 1, 1, {"admanager_consentscreendispatched", "admanager_setuserconsent", "admanager_setup"}, true, {}, {false}},
      {"applies", 0, 1, {"admanager_consentscreendispatched", "admanager_setuserconsent", "admanager_setup", "consent_screen_opened"}, true, {0}, {true}},
      {"applies", 1, 0, {"admanager_consentscreendispatched", "admanager_setuserconsent", "admanager_setup", "consent_screen_opened"}, false, {0}, {false}},
      {"applies", {}, {}, {"admanager_consentscreendispatched", "admanager_setuserconsent", "admanager_setup", "consent_screen_opened"}, false, {0}, {true}},
      {"does-not-apply", 0, 0, {"admanager_setup"}, std::nullopt, {}, {}},
      {"not-determined", {}, {}, {"admanager_setup"}, std::nullopt, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " analytics " + (c.analytics ? std::to_string(*c.analytics) : "-") +
                 " advertising " + (c.advertising ? std::to_string(*c.advertising) : "-"));
    // This has to come before the answers are stored, as it deletes all preferences, and Start
    // after them, as the manager reads them while it starts.
    Reinstall();
    if (c.analytics) runtime->prefs.SetInt("AnalyticConsent", *c.analytics);
    if (c.advertising) runtime->prefs.SetInt("AdvertisingConsent", *c.advertising);
    Start(std::string(R"({"ads": {"consentDialogState": ")") + c.dialog + "\"}}");
    ASSERT_TRUE(RunUntilReady()) << "loading starts whatever the consent";
    EXPECT_TRUE(manager().IsRewardedAdAvailable());
    EXPECT_TRUE(manager().IsInterstitialAvailable());
    EXPECT_EQ(manager().DoesConsentApply, std::string(c.dialog) == "applies");
    EXPECT_EQ(Events(), c.events);
    // Only the rows where consent applies have this event, and those rows all carry a value, so
    // the dereference below is valid.
    if (const EventParams* p = Event("admanager_setuserconsent")) {
      EXPECT_EQ(*p, (EventParams{{"granted", *c.mediationConsent}}));
    }
    EXPECT_EQ(ads->network().userConsent(), c.mediationConsent);
    EXPECT_EQ(ConsentPagesShown(), c.pages);
    EXPECT_EQ(ads->phone().attribution.offlineChanges(), c.offlineChanges);
  }
}

TEST_F(AdManagerTest, EveryConsentChangeLoadsAgainWithoutMultiplyingRetryLoops) {
  Start(R"({"ads": {"defaultUnit": {"fill": false, "loadDelay": 0.5}}})");
  ASSERT_TRUE(RunUntil([&] { return LoadTimes("rewarded").size() >= 1; }));
  const Strings before = Events();
  const auto setups = std::count(before.begin(), before.end(), "admanager_setup");
  // Consent changes while a load is outstanding and while a retry waits.
  for (int i = 0; i < 8; ++i) {
    AdManager::SetHasUserConsent(i % 2 == 0);
    Run(0.75);
  }
  const Strings events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "admanager_setup"), setups + 8);
  EXPECT_EQ(ads->network().userConsent(), false);
  const double quiet = Now();
  // One cycle takes 0.5 + 3 = 3.5 s, so 14 s hold about four loads; the bounds of 3 and 5 leave
  // room for where the cycle stands at the start. A separate loop for each consent change would
  // load many times that.
  Run(14);
  // One loop: a load, its failure half a second later, the retry 3 s after that.
  EXPECT_LE(LoadsSince(quiet, "rewarded"), 5u);
  EXPECT_GE(LoadsSince(quiet, "rewarded"), 3u);
  EXPECT_LE(LoadsSince(quiet, "interstitial"), 3u);
}

// ---- showing a rewarded advert ----

TEST_F(AdManagerTest, NoAdvertReadyMeansNothingAtAll) {
  // Nothing ever fills, so the show below finds no advert.
  Start(R"({"ads": {"defaultUnit": {"fill": false}}})");
  Run(3);
  SetGameState(0.5f, 0.8f);
  // Counted after start-up has had three seconds to log its own events, so any later growth would
  // come from the show.
  const std::size_t events = endpoint->events.size();
  EXPECT_FALSE(manager().IsRewardedAdAvailable());
  Show();
  Run(10);
  // Neither callback runs, not even with false: a caller must not wait for an answer after asking
  // without an advert.
  EXPECT_TRUE(rewards.empty());
  EXPECT_TRUE(closeAt.empty());
  EXPECT_TRUE(timeScales.empty()) << "no pause";
  EXPECT_TRUE(volumes.empty()) << "no mute";
  EXPECT_EQ(endpoint->events.size(), events) << "no analytics";
  EXPECT_EQ(ads->Count("show"), 0u);
}

TEST_F(AdManagerTest, EachWayARewardedAdvertEndsPaysAndResumesAsItShould) {
  // Two delays are measured from the same end. A reward that came before the hide lets the game
  // resume at once. Without one the manager waits 1 s, since the reward may follow the hide. With
  // "late-reward 0.5" it comes at 0.5 s, still paused, and the game resumes at 1 s; with
  // "late-reward 1.5" the game has been running for half a second.
  struct Case {
    const char* policy;
    std::vector<bool> rewards;
    double rewardAfter;  // seconds after the advert hid (or failed)
    bool pausedAtReward;
    double resumeAfter;
    bool closes;
  } const cases[] = {
      {"watch", {true}, 0, true, 0, true},                  // reward, then hidden: resumes at once
      {"late-reward 0.5", {true}, 0.5, true, 1.0, true},    // hidden, reward 0.5 s later, resume 1 s after hiding
      {"late-reward 1.5", {true}, 1.5, false, 1.0, true},   // a reward after the resume still pays
      {"close-early", {}, 0, false, 1.0, true},             // never a false for a closed advert
      {"fail", {false}, 0, true, 0, false},                 // false once, resumes at once, no close
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    Reinstall();
    Start(std::string(R"({"ads": {"show": ")") + c.policy + "\"}}");
    ASSERT_TRUE(RunUntilReady());
    SetGameState(0.5f, 0.8f);
    endpoint->events.clear();
    const double shownAt = Now();
    Show("RefillEnergy");
    ASSERT_TRUE(RunUntil([&] { return ads->FirstAt("hide") >= 0 || ads->FirstAt("display-failed") >= 0; }));
    // FirstAt is negative for something that has not happened, and a show either hides or fails,
    // so the larger value is the one that took place.
    const double end = std::max(ads->FirstAt("hide"), ads->FirstAt("display-failed"));
    // Longer than the latest effect in the table, the reward at 1.5 s, so an extra callback or
    // resume would be seen too.
    Run(3);

    EXPECT_EQ(rewards, c.rewards);
    if (!c.rewards.empty()) {
      EXPECT_EQ(rewardAt[0], end + c.rewardAfter);
      EXPECT_EQ(timeScaleAtReward[0] == 0, c.pausedAtReward);
    }
    // The whole list is compared, so a second pause or a second resume fails as well. The resume
    // brings back the 0.5 from before the advert, not 1.
    EXPECT_EQ(timeScales, (std::vector<Change>{{shownAt, 0}, {end + c.resumeAfter, 0.5f}}));
    EXPECT_EQ(volumes, (std::vector<Change>{{shownAt, 0}, {end + c.resumeAfter, 0.8f}}));
    // The close is reported when the game resumes, not when the advert hides, so the caller finds
    // the clock running again.
    EXPECT_EQ(closeAt, c.closes ? std::vector<double>{end + c.resumeAfter} : std::vector<double>{});
    EXPECT_EQ(LoadsSince(end, "rewarded"), 1u) << "each show ends in one new load";
    const bool paid = !c.rewards.empty() && c.rewards[0];
    // The data folder was emptied for this case, so one paid advert counts to 1; closed and failed
    // ones leave the counter alone.
    EXPECT_EQ(runtime->prefs.GetInt("tn_watch_rewarded", 0), paid ? 1 : 0);
    Strings expected{"AdStarting"};
    // AdStarted waits for the advert to appear, so a failed display has only AdStarting.
    if (std::string(c.policy) != "fail") expected.push_back("AdStarted");
    if (paid) expected.push_back("AdCompleted");
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(*Event("AdStarting"), (EventParams{{"ad_type", AdType::REWARDED}, {"ad_source", "RefillEnergy"},
                                                 {"ad_network", "TestNetwork"}, {"level_id", "0"}}));
    if (paid) {
      EXPECT_EQ(*Event("AdCompleted"), (EventParams{{"ad_type", AdType::REWARDED}, {"ad_source", "RefillEnergy"}, {"level_id", "0"}}));
    }
  }
}

TEST_F(AdManagerTest, HiddenWithoutRewardStaysPausedForExactlyOneSecondAlsoWithASecondRequest) {
  // What the second request finds: no second request made, one made after the first show used up
  // the advert, or one made with another advert already loaded.
  enum class Second { None, NoAdvertReady, AdvertReady };
  for (Second second : {Second::None, Second::NoAdvertReady, Second::AdvertReady}) {
    SCOPED_TRACE(static_cast<int>(second));
    Reinstall();
    // Three seconds of playing leave time to load another advert and ask again before the first
    // one closes.
    Start(R"({"ads": {"show": "close-early", "closeEarlySeconds": 3}})");
    ASSERT_TRUE(RunUntilReady());
    SetGameState(0.5f, 0.8f);
    const double shownAt = Now();
    Show();
    Run(0.5);
    if (second == Second::AdvertReady) {
      // A provider registered now loads at once: a second advert is ready while the first plays.
      manager().SetRewardedCustomAdUnitDelegate([] { return std::string(TestAdverts::kRewardedUnit); });
      ASSERT_TRUE(RunUntilReady());
      // Guards the setup: had the first advert already ended, the second request would be an
      // ordinary show and prove nothing.
      ASSERT_TRUE(ads->network().IsShowing());
    }
    // It shares its recorders with the first show, so any callback of its own would appear as an
    // extra entry in rewards or closeAt.
    if (second != Second::None) manager().ShowRewardedAd("Second", Rewarded(), Closed());
    ASSERT_TRUE(RunUntil([&] { return ads->FirstAt("hide") >= 0; }));
    const double hiddenAt = ads->FirstAt("hide");
    Run(3);
    EXPECT_EQ(ads->Count("show"), 1u) << "the second request never reached the network";
    // A second request that paused again would save 0 as the value to return to, and the game
    // would stay frozen and silent after the advert.
    EXPECT_EQ(timeScales, (std::vector<Change>{{shownAt, 0}, {hiddenAt + 1.0, 0.5f}}));
    EXPECT_EQ(volumes, (std::vector<Change>{{shownAt, 0}, {hiddenAt + 1.0, 0.8f}}));
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(closeAt, std::vector<double>{hiddenAt + 1.0}) << "the first show's close, once";
    EXPECT_EQ(manager().rewardedSource, "ContinueButton");
  }
}

TEST_F(AdManagerTest, AnAdvertAskedForWhilePausedOrMutedRestoresTheValuesFromBefore) {
  Start();
  ASSERT_TRUE(RunUntilReady());
  SetGameState(0, 0);  // the consent screen mutes, a pause menu stops the clock
  // Stand for values saved earlier. The show finds 0 for both time scale and volume and must leave
  // these alone; saving the zeros would bring back a stopped, silent game.
  manager().oldTimeScale = 0.75f;
  manager().oldVolume = 0.6f;
  Show();
  ASSERT_TRUE(RunUntil([&] { return ads->FirstAt("hide") >= 0; }));
  Run(0.5);
  EXPECT_EQ(engine::Time::timeScale(), 0.75f) << "only values above 0 are saved";
  EXPECT_EQ(engine::AudioListener::volume(), 0.6f);
}

TEST_F(AdManagerTest, ACallbackWhoseOwnerIsGoneIsSkipped) {
  Start(R"({"ads": {"show": "late-reward 0.5"}})");
  ASSERT_TRUE(RunUntilReady());
  Show();
  ASSERT_TRUE(RunUntil([&] { return ads->FirstAt("hide") >= 0; }));
  // The reward still arrives from the network, as the count below shows, so it is the dead token
  // that keeps the callback from running.
  asker.reset();  // the object that asked is destroyed between the hide and the reward
  Run(3);
  EXPECT_EQ(ads->Count("reward"), 1u);
  EXPECT_TRUE(rewards.empty());
  EXPECT_TRUE(closeAt.empty());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the game resumes all the same";
}

TEST_F(AdManagerTest, LogLinesOfARewardedShow) {
  Start();
  ASSERT_TRUE(RunUntilReady());
  Show();
  // Long enough for the advert to play, close and be replaced, which is why the list ends with a
  // second load. The reward precedes the close here, so the manager closes directly without its
  // one-second wait.
  Run(8);
  // The interstitial loads first, so its answer comes first.
  EXPECT_EQ(AdeventLines(), (Strings{"OnInterstitialLoadedEvent", "OnRewardedAdLoadedEvent", "OnRewardedAdDisplayedEvent",
                                     "RewardedVideoAdRewardedEvent event received for 1 reward",
                                     "OnRewardedVideoAdClosedEvent event received", "CloseAd called directly",
                                     "OnRewardedAdLoadedEvent"}));
}

TEST_F(AdManagerTest, TapsDoNotReachTheGameWhileAnAdvertIsOnScreen) {
  int clicks = 0;
  // It fills the screen, so nothing but the advert can keep a tap from it. Of three taps, the one
  // before and the one after count, hence two clicks.
  engine::GameObject* button = world().CreateUIObject("btnAnything", nullptr, engine::RectTransform::Fill());
  button->AddComponent<engine::Image>();
  button->AddComponent<engine::Button>()->AddListener([&] { ++clicks; });
  Start();
  ASSERT_TRUE(RunUntilReady());
  EXPECT_TRUE(Tap("btnAnything").clicked);
  Show();
  Run(1);
  engine::TapResult blocked = Tap("btnAnything");
  EXPECT_FALSE(blocked.clicked);
  EXPECT_EQ(blocked.error, "taps are blocked: an advert is on screen");
  EXPECT_TRUE(engine::Input::Tappable(world()).empty());
  ASSERT_TRUE(RunUntil([&] { return !ads->network().IsShowing(); }));
  EXPECT_TRUE(Tap("btnAnything").clicked);
  EXPECT_EQ(clicks, 2);
}

// ---- availability ----

struct AvailabilityListener {
  // Both handlers with a flag write into this list, so a test that follows both events needs a
  // listener for each.
  std::vector<bool> heard;
  int ready = 0;
  void OnRewardedVideoAvailable(bool available) { heard.push_back(available); }
  void OnConsentScreenVisibilityChanged(bool visible) { heard.push_back(visible); }
  void OnMediationReady() { ++ready; }
};

TEST_F(AdManagerTest, ASecondSubscriptionOfTheSameHandlerIsIgnoredExceptForMediationReady) {
  // Each handler joins twice. One that was really added twice would hear {true, true, false,
  // false, true, true} over this run, while the mediation event does call both of its entries.
  AvailabilityListener listener, consent;
  AdManager::OnRewardedVideoAvailable.Join<&AvailabilityListener::OnRewardedVideoAvailable>(&listener);
  AdManager::OnRewardedVideoAvailable.Join<&AvailabilityListener::OnRewardedVideoAvailable>(&listener);
  AdManager::OnConsentScreenVisibilityChanged.Join<&AvailabilityListener::OnConsentScreenVisibilityChanged>(&consent);
  AdManager::OnConsentScreenVisibilityChanged.Join<&AvailabilityListener::OnConsentScreenVisibilityChanged>(&consent);
  AdManager::OnMediationReady.Join<&AvailabilityListener::OnMediationReady>(&listener);
  AdManager::OnMediationReady.Join<&AvailabilityListener::OnMediationReady>(&listener);
  Start();
  ASSERT_TRUE(RunUntilReady());
  Run(kStep);
  Show();
  ASSERT_TRUE(RunUntil([&] { return ads->Count("ready", "rewarded") == 2; }));
  Run(kStep);
  EXPECT_EQ(listener.heard, (std::vector<bool>{true, false, true})) << "loaded, shown (used up), loaded again";
  EXPECT_EQ(listener.ready, 2);
  // Raised directly, since no consent screen takes part in this test.
  AdManager::ConsentScreenVisibilityChanged(true);
  AdManager::ConsentScreenVisibilityChanged(false);
  EXPECT_EQ(consent.heard, (std::vector<bool>{true, false}));
  AdManager::OnRewardedVideoAvailable.Leave<&AvailabilityListener::OnRewardedVideoAvailable>(&listener);
  // One Leave empties the list, which proves again that the second Join added nothing.
  EXPECT_EQ(AdManager::OnRewardedVideoAvailable.ListenerCount(), 0u);
}

TEST_F(AdManagerTest, AListenerComponentThatIsGoneIsNeverCalled) {
  struct Listener : engine::Component {
    // The counter lives in the test because the component is destroyed before it is read.
    int* calls = nullptr;
    void OnRewardedVideoAvailable(bool) { ++*calls; }
  };
  int calls = 0;
  auto* listener = world().CreateObject("listener")->AddComponent<Listener>();
  listener->calls = &calls;
  AdManager::OnRewardedVideoAvailable.Join<&Listener::OnRewardedVideoAvailable>(listener);
  // Destroyed without leaving the event. When the event is raised later it must skip the dead
  // entry, and the entry is gone from the count as well.
  world().DestroyImmediate(&listener->gameObject());
  Start();
  ASSERT_TRUE(RunUntilReady());
  Run(kStep);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(AdManager::OnRewardedVideoAvailable.ListenerCount(), 0u);
}

TEST_F(AdManagerTest, ProvidersAreAskedEachTimeAndLoadTheirUnitAtOnce) {
  Start();
  ASSERT_TRUE(RunUntilReady());
  std::string unit = "0123456789abcdef";
  int asked = 0;
  // The provider holds unit by reference, so changing the variable later changes its next answer
  // without registering it again.
  manager().SetRewardedCustomAdUnitDelegate([&] {
    ++asked;
    return unit;
  });
  EXPECT_TRUE(ads->network().IsLoading(platform::AdFormat::Rewarded, unit)) << "loaded at once with the new unit";
  // Availability belongs to a unit: the advert loaded for the old one does not count for the new.
  EXPECT_FALSE(manager().IsRewardedAdAvailable()) << "the settings' unit is no longer the one asked for";
  ASSERT_TRUE(RunUntil([&] { return manager().IsRewardedAdAvailable(); }));
  const int before = asked;
  manager().IsRewardedAdAvailable();
  // The answer is not cached, and one query asks the provider exactly once.
  EXPECT_EQ(asked, before + 1);
  unit.clear();
  EXPECT_FALSE(manager().IsRewardedAdAvailable()) << "an empty unit: no advert of this kind";
  EXPECT_EQ(manager().GetBannerAdUnitId(), Analytics::settings.MediationBannerAdUnitAndroidId);
}

// ---- reloading ----

TEST_F(AdManagerTest, FailedLoadsAreTriedAgainOnGameTimeSoAPauseDelaysThem) {
  // Set before Start so that the first retry already uses it; the rewarded interval keeps its
  // default of 3 s.
  Analytics::settings.InterstitialReloadAttemptInterval = 2.0f;
  Start(R"({"ads": {"defaultUnit": {"fill": false, "loadDelay": 0}}})");
  ASSERT_TRUE(RunUntil([&] { return LoadTimes("rewarded").size() == 3; }));
  Run(kStep);
  auto rewarded = LoadTimes("rewarded");
  auto interstitial = LoadTimes("interstitial");
  // Each failure arrives one frame after its load; the retry waits from then.
  EXPECT_EQ(rewarded[1] - rewarded[0], 3.0 + kStep);
  EXPECT_EQ(rewarded[2] - rewarded[1], 3.0 + kStep);
  ASSERT_GE(interstitial.size(), 3u);
  EXPECT_EQ(interstitial[1] - interstitial[0], 2.0 + kStep);

  // The rewarded retry has just begun to wait, so the pause catches it with nearly all of its 3 s
  // left.
  world().clock().SetTimeScale(0);
  // Half a step past the current frame, because LoadsSince includes its bound and would count this
  // frame's loads.
  const double pausedAt = Now() + kStep / 2;  // after this frame's loads
  Run(10);
  EXPECT_EQ(LoadsSince(pausedAt, "rewarded"), 0u);
  EXPECT_EQ(LoadsSince(pausedAt, "interstitial"), 0u);
  world().clock().SetTimeScale(1);
  // What is left of the wait is under 3.5 s, and the retry after that comes 3 s and one frame
  // later, so exactly one load fits.
  Run(3.5);
  EXPECT_EQ(LoadsSince(pausedAt, "rewarded"), 1u);
}

// ---- counters ----

TEST_F(AdManagerTest, CountersReachTheirAttributionTokensOnce) {
  Strings tracked;
  Start(R"({"ads": {"show": "watch click"}})");
  Analytics::attributionTracker = [&](const std::string& token) { tracked.push_back(token); };
  // Two rows share the count of 2 and only the first is reported. The counter starts at 1, so the
  // two shows bring it to 2 and 3 and reach "watch-2" and "watch-3".
  Analytics::settings.WatchRewardedEventsAndroid = {{2, "watch-2"}, {2, "watch-2-again"}, {3, "watch-3"}};
  Analytics::settings.ClickRewardedEventsAndroid = {{1, "click-1"}};
  Analytics::settings.WatchInterstitialEventsAndroid = {{1, "inter-watch-1"}};
  Analytics::settings.ClickInterstitialEventsAndroid = {{2, "inter-click-2"}};
  runtime->prefs.SetInt("tn_watch_rewarded", 1);  // counted in an earlier run: counters never reset
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(RunUntilReady());
    Show();
    // The count covers all shows so far, so pass i waits for hide number i + 1 and not for one
    // already past.
    ASSERT_TRUE(RunUntil([&] { return ads->Count("hide", "rewarded") == static_cast<std::size_t>(i + 1); }));
    Run(kStep);
  }
  // The click is reported before the reward of the same show, so "click-1" leads. The second click
  // brings its counter to 2, for which no row exists.
  EXPECT_EQ(tracked, (Strings{"click-1", "watch-2", "watch-3"}));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(RunUntil([&] { return manager().IsInterstitialAvailable(); }));
    manager().ShowInterstitialAd("test", Closed());
    ASSERT_TRUE(RunUntil([&] { return ads->Count("hide", "interstitial") == static_cast<std::size_t>(i + 1); }));
  }
  // The first interstitial reaches watch count 1 and the second click count 2; the other two
  // counts have no rows.
  EXPECT_EQ(tracked, (Strings{"click-1", "watch-2", "watch-3", "inter-watch-1", "inter-click-2"}));
  EXPECT_EQ(runtime->prefs.GetInt("tn_watch_rewarded", 0), 3);
  EXPECT_EQ(runtime->prefs.GetInt("tn_click_rewarded", 0), 2);
  EXPECT_EQ(runtime->prefs.GetInt("tn_watch_inter", 0), 2);
  EXPECT_EQ(runtime->prefs.GetInt("tn_click_inter", 0), 2);
}

// ---- interstitials ----

TEST_F(AdManagerTest, InterstitialsPauseAndResumeOnTheirEnd) {
  // No reward can follow an interstitial, so the game resumes in the frame it ends, without the
  // one-second wait. A failed display also reports a close, while a failed rewarded show answers
  // with false and no close.
  struct Case {
    const char* policy;
    Strings events;
  } const cases[] = {
      {"watch", {"AdStarting", "AdStarted", "AdCompleted"}},
      {"fail", {"AdStarting", "interstitialFailedToShow"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    Reinstall();
    Start(std::string(R"({"ads": {"show": ")") + c.policy + "\"}}");
    ASSERT_TRUE(RunUntil([&] { return manager().IsInterstitialAvailable(); }));
    SetGameState(0.5f, 0.8f);
    endpoint->events.clear();
    const double shownAt = Now();
    manager().ShowInterstitialAd("LevelEnd", Closed());
    ASSERT_TRUE(RunUntil([&] { return ads->FirstAt("hide") >= 0 || ads->FirstAt("display-failed") >= 0; }));
    // Whichever did not happen is negative, so the larger value is the end.
    const double end = std::max(ads->FirstAt("hide"), ads->FirstAt("display-failed"));
    Run(1);
    EXPECT_EQ(timeScales, (std::vector<Change>{{shownAt, 0}, {end, 0.5f}}));
    EXPECT_EQ(volumes, (std::vector<Change>{{shownAt, 0}, {end, 0.8f}}));
    EXPECT_EQ(closeAt, std::vector<double>{end});
    EXPECT_EQ(Events(), c.events);
    // Failure uses the advert up as well: either way exactly one new load follows.
    EXPECT_EQ(LoadsSince(end, "interstitial"), 1u);
    if (std::string(c.policy) == "fail") {
      EXPECT_EQ(*Event("interstitialFailedToShow"),
                (EventParams{{"reason", std::string("errorCode: -4205 adUnitId: ") + TestAdverts::kInterstitialUnit}}));
    } else {
      EXPECT_EQ(*Event("AdCompleted"), (EventParams{{"ad_type", AdType::INTERSTITIAL}, {"ad_source", "LevelEnd"}, {"level_id", "0"}}));
    }
  }
}

// ---- banner and debugger ----

TEST_F(AdManagerTest, BannersAndTheDebuggerGoToTheNetwork) {
  Start();
  // The settings hold no banner unit yet, so this call must create nothing; the same call works
  // once the unit is set.
  manager().InitializeBanner(engine::Color{0, 0, 0, 1}, platform::BannerPosition::TopCenter);
  EXPECT_TRUE(ads->network().banners().empty()) << "no banner unit: no banner";
  Analytics::settings.MediationBannerAdUnitAndroidId = "banner-unit";
  manager().InitializeBanner(engine::Color{0, 0, 0, 1}, platform::BannerPosition::TopCenter);
  manager().ShowBanner("1001");
  const auto& banner = ads->network().banners().at("banner-unit");
  EXPECT_EQ(banner.position, platform::BannerPosition::TopCenter);
  EXPECT_EQ(banner.background, (engine::Color{0, 0, 0, 1}));
  EXPECT_TRUE(banner.shown);
  // A banner has no end to wait for, so showing it logs AdCompleted straight away.
  EXPECT_EQ(Events().back(), "AdCompleted");
  EXPECT_EQ(*Event("AdCompleted"), (EventParams{{"ad_type", AdType::BANNER}, {"ad_source", "banner"}, {"level_id", "0"}}));
  manager().HideBanner();
  // Hiding keeps the banner's entry, so at() still finds it with only its shown flag changed.
  EXPECT_FALSE(ads->network().banners().at("banner-unit").shown);
  manager().ShowMediationDebugger();
  EXPECT_EQ(ads->network().debuggerShows(), 1);
}

}  // namespace
}  // namespace Tandem
