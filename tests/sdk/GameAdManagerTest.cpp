// The game's advert gateway in front of the SDK's advert manager and the test-advert network.
#include "ads/GameAdManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/adverts/AdManager.h"
#include "support/RuntimeFixture.h"
#include "support/TestAdverts.h"

namespace {

using testing_support::TestAdverts;
using Strings = std::vector<std::string>;

constexpr const char* kRewarded = "0123456789abcdef";
constexpr const char* kInterstitial = "fedcba9876543210";

// Gives each test a runtime with test adverts on it, and collects what the tests judge by: logged
// errors, granted rewards and the network's journal.
class GameAdManagerTest : public testing_support::RuntimeFixture {
 protected:
  std::unique_ptr<TestAdverts> ads;
  Strings errors;
  engine::LifeToken asker = std::make_shared<const bool>(true);
  std::vector<bool> rewards;

  void SetUp() override {
    // Added before the adverts are built, so errors logged while they start are collected too.
    runtime->log.AddSink([this](engine::Severity s, std::string_view text) {
      if (s == engine::Severity::Error) errors.emplace_back(text);
    });
    ads = std::make_unique<TestAdverts>(*runtime);
  }
  // Ends the adverts while `errors` still exists. Left to the destructor, `ads`, declared first,
  // would go after it, and an error logged then would reach a dead vector.
  void TearDown() override { ads.reset(); }

  // Both units are set after AddComponent but inside the build scope, so the gateway's start sees
  // them; the refusal test relies on this, expecting its error with no frame run.
  GameAdManager* MakeGateway(std::string rewarded = kRewarded, std::string interstitial = kInterstitial) {
    engine::World::BuildScope scope(world());
    auto* gateway = world().CreateObject("gameAdManager")->AddComponent<GameAdManager>();
    gateway->rewardedAdUnitId = std::move(rewarded);
    gateway->interstitialAdUnitId = std::move(interstitial);
    return gateway;
  }
  GameAdManager::RewardedCallback Rewarded() {
    return GameAdManager::RewardedCallback(asker, [this](bool granted) { rewards.push_back(granted); });
  }
  bool RunUntilReady(const std::string& unit) {
    return ads->RunUntil([&] { return ads->network().IsRewardedAdReady(unit); });
  }
  // The units of the "load" lines since line `from` of the journal, as "format unit".
  Strings LoadsSince(std::size_t from) const {
    // Keeps journal order, so callers can check which kind loaded first. "e" is read only on "ad"
    // lines, because looking up a missing key in a const json object is undefined.
    Strings out;
    for (std::size_t i = from; i < ads->journal.size(); ++i) {
      const auto& l = ads->journal[i].line;
      if (l["k"] == "ad" && l["e"] == "load") out.push_back(l["format"].get<std::string>() + " " + l["unit"].get<std::string>());
    }
    return out;
  }
};

TEST_F(GameAdManagerTest, AdUnitsAreSixteenLowerCaseHexDigits) {
  struct Case {
    const char* unit;
    bool valid;
  } const cases[] = {
      {"0123456789abcdef", true}, {"0123456789ABCDEF", false}, {"0123456789abcde", false},
      {"0123456789abcdef0", false}, {"0123456789abcdeg", false}, {"0123456789abcde ", false},
      {"", false},
  };
  // "0123456789abcde " has the full sixteen characters, so it is the trailing space that refuses
  // it and not the length.
  for (const auto& c : cases) EXPECT_EQ(GameAdManager::IsAdUnitId(c.unit), c.valid) << "'" << c.unit << "'";
}

TEST_F(GameAdManagerTest, AnInvalidUnitIsRefusedAtStartAndMeansNoAdvertOfThatKind) {
  GameAdManager* gateway = MakeGateway("0123456789ABCDEF", kInterstitial);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "GameAdManager: the rewarded ad unit '0123456789ABCDEF' is not 16 lower-case hexadecimal digits; no rewarded adverts");
  EXPECT_EQ(gateway->RewardedCustomAdUnitDelegate(), "");
  EXPECT_EQ(gateway->InterstitialAdUnitDelegate(), kInterstitial);
  ASSERT_TRUE(ads->RunUntil([&] { return ads->network().IsInterstitialReady(kInterstitial); }));
  // A condition that stays false runs the adverts to the limit, leaving time for an unwanted
  // rewarded load to appear.
  ads->RunUntil([] { return false; }, 3);
  EXPECT_EQ(ads->Count("load", "rewarded"), 0u) << "the invalid unit is never asked for";
  GameAdManager::DisplayRewarded("ContinueButton", Rewarded());
  ads->RunUntil([] { return false; }, 8);
  EXPECT_EQ(ads->Count("show"), 0u);
  // A refused unit gives no answer at all, not even `false`.
  EXPECT_TRUE(rewards.empty());
}

TEST_F(GameAdManagerTest, ProvidersAreRegisteredOnEveryEnableInterstitialFirst) {
  GameAdManager* gateway = MakeGateway();
  EXPECT_EQ(ads->manager->GetRewardedAdUnitId(), kRewarded);
  EXPECT_EQ(ads->manager->GetInterstitialAdUnitId(), kInterstitial);
  ASSERT_TRUE(RunUntilReady(kRewarded));
  EXPECT_EQ(LoadsSince(0), (Strings{std::string("interstitial ") + kInterstitial, std::string("rewarded ") + kRewarded}))
      << "the gateway's units only, never the settings'";

  gateway->gameObject().SetActive(false);
  // Taken after switching off and before switching on, so only loads caused by the second enable
  // count. No frame runs before they are read.
  const std::size_t from = ads->journal.size();
  gateway->gameObject().SetActive(true);
  // Registering once the manager is set up loads that kind at once (the network ignores loaded units).
  EXPECT_EQ(LoadsSince(from), (Strings{std::string("interstitial ") + kInterstitial, std::string("rewarded ") + kRewarded}));
}

TEST_F(GameAdManagerTest, ProvidersKeepAnsweringAfterTheGatewayIsGone) {
  GameAdManager* gateway = MakeGateway();
  ASSERT_TRUE(RunUntilReady(kRewarded));
  // `gateway` dangles from here on, so what follows uses only the manager and the static call.
  world().DestroyImmediate(&gateway->gameObject());
  EXPECT_EQ(ads->manager->GetRewardedAdUnitId(), kRewarded) << "the providers hold copies of the units";
  GameAdManager::DisplayRewarded("ContinueButton", Rewarded());
  // Waits until the advert has closed, then expects exactly one grant; a second callback would
  // make the vector longer.
  ASSERT_TRUE(ads->RunUntil([&] { return ads->Count("hide") == 1; }));
  EXPECT_EQ(rewards, std::vector<bool>{true});
}

TEST_F(GameAdManagerTest, NoAdvertReadyMeansNoCallbackAtAll) {
  MakeGateway();
  // The closed callback writes to the same vector, so an empty `rewards` proves that neither
  // callback ran.
  GameAdManager::DisplayRewarded("RewardedAnswer", Rewarded(), GameAdManager::ClosedCallback(asker, [this] { rewards.push_back(false); }));
  ads->RunUntil([] { return false; }, 10);
  EXPECT_EQ(ads->Count("show"), 0u);
  EXPECT_TRUE(rewards.empty());
  // With no advert shown, game time must still run at normal speed.
  EXPECT_EQ(world().clock().timeScale(), 1.0f);
}

}  // namespace
