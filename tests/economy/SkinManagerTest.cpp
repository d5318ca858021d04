// The skin catalogue: statuses and their keys, the order of wearing a skin, the level rewards and
// the gift fractions, the gift's grant, and what a new start of the app finds.
#include <gtest/gtest.h>

#include "SkinsFixture.h"
#include "economy/ButtonSkinChange.h"
#include "economy/PanelNewSkinUnlock.h"
#include "engine/scene/TransformExtension.h"

namespace {

using testing_support::FigureShape;
using Lines = std::vector<std::string>;

class SkinManagerTest : public testing_support::SkinsTest {};

TEST_F(SkinManagerTest, AFreshInstallWearsSkinZeroAndOwnsNoOther) {
  StartScene();
  EXPECT_EQ(Statuses(), (std::vector<int>{2, 0, 0, 0}));
  EXPECT_EQ(skins->GetCurrentSkinIndex(), 0);
  EXPECT_EQ(skins->GetCurrentSkinStruct().body.get(), skins->skins[0].body.get());
  EXPECT_EQ(skins->GetCurrentSkinStruct().cap->sharedMesh->name, "Skin 0 Cap");
  EXPECT_EQ(SkinManager::instance.get(), skins);
  EXPECT_EQ(skins->levelManager.get(), levels) << "found on creation, inactive as it is";
  EXPECT_FALSE(runtime->prefs.HasKey("SkinStatus0")) << "loading writes nothing";
  EXPECT_TRUE(raises.empty());
  EXPECT_TRUE(SkinChanges().empty());
}

// Buying skin 3 (the button pays, then asks for the skin): the worn one becomes 1, skin 3 becomes
// 2, then one event, then one raise, which every follower hears with the statuses already written.
TEST_F(SkinManagerTest, WearingASkinWritesTheFormerOneFirstThenTheNewOneThenTellsEveryone) {
  StartScene();
  runtime->prefs.SetWriteHook([&](const std::string& key, const engine::PrefValue& value) {
    raises.push_back("pref " + key + "=" + std::to_string(std::get<std::int64_t>(value)));
  });
  struct Follower {
    SkinsTest* test;
    std::vector<std::string> heard;
    void OnNewSkinSelected() {
      heard.push_back(std::to_string(test->SkinChanges().size()) + " event(s), status " + std::to_string(test->Stored(3)));
    }
  } follower{this, {}};
  SkinManager::OnNewSkinSelected.Join<&Follower::OnNewSkinSelected>(&follower);
  ButtonSkinChange::OnSkinButtonPressed.Raise(3);
  SkinManager::OnNewSkinSelected.Leave<&Follower::OnNewSkinSelected>(&follower);
  EXPECT_EQ(Stored(0), 1);
  EXPECT_EQ(Stored(3), 2);
  EXPECT_EQ(Stored(1), -1) << "no other key is written";
  EXPECT_EQ(Statuses(), (std::vector<int>{1, 0, 0, 2}));
  EXPECT_EQ(skins->GetCurrentSkinIndex(), 3);
  EXPECT_EQ(SkinChanges(), std::vector<int>{3});
  EXPECT_EQ(raises, (Lines{"ButtonSkinChange.OnSkinButtonPressed(3)", "pref SkinStatus0=1", "pref SkinStatus3=2",
                           "SkinManager.OnNewSkinSelected()"}));
  EXPECT_EQ(follower.heard, Lines{"1 event(s), status 2"});
}

TEST_F(SkinManagerTest, WearingTheWornSkinAgainChangesNothingButStillTellsEveryone) {
  StartScene();
  skins->EnableSkin(0);
  EXPECT_EQ(Statuses(), (std::vector<int>{2, 0, 0, 0}));
  EXPECT_EQ(Stored(0), 2) << "written 1, then 2 again";
  EXPECT_EQ(SkinChanges(), std::vector<int>{0});
  EXPECT_EQ(raises, Lines{"SkinManager.OnNewSkinSelected()"});
}

TEST_F(SkinManagerTest, StoredStatusesLoadInAscendingOrderAndTheHighestWornIndexWins) {
  struct Case {
    const char* label;
    std::vector<std::pair<int, int>> stored;  // skin, status
    std::vector<int> statuses;
    int worn;
  } cases[] = {
      {"one worn", {{0, 1}, {2, 2}, {1, 1}}, {1, 1, 2, 0}, 2},
      {"several worn", {{0, 2}, {1, 2}, {3, 2}}, {2, 2, 0, 2}, 3},
      {"none worn keeps skin 0", {{0, 1}, {2, 1}}, {1, 0, 1, 0}, 0},
      {"an unknown status loads as stored", {{1, 7}, {0, 2}}, {2, 7, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshInstall();
    StartScene([&](engine::PrefsStore& prefs) {
      for (auto [skin, status] : c.stored) prefs.SetInt("SkinStatus" + std::to_string(skin), status);
    });
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_EQ(skins->GetCurrentSkinIndex(), c.worn);
  }
}

TEST_F(SkinManagerTest, ANewStartFindsTheSameSkinsOpenedAndWorn) {
  StartScene();
  skins->EnableSkin(2);
  skins->EnableSkin(1);
  StartScene();  // the same data folder
  EXPECT_EQ(Statuses(), (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(skins->GetCurrentSkinIndex(), 1);
  EXPECT_EQ(skins->GetCurrentSkinStruct().body->sharedMesh->name, "Skin 1 Body");
}

TEST_F(SkinManagerTest, ASkinOutsideTheCatalogueIsRefusedAndNothingIsWritten) {
  StartScene();
  std::vector<std::string> errors;
  runtime->log.AddSink([&](engine::Severity, std::string_view line) { errors.emplace_back(line); });
  skins->EnableSkin(4);
  skins->EnableSkin(-1);
  EXPECT_EQ(Statuses(), (std::vector<int>{2, 0, 0, 0}));
  EXPECT_FALSE(runtime->prefs.HasKey("SkinStatus0"));
  EXPECT_FALSE(runtime->prefs.HasKey("SkinStatus4"));
  EXPECT_TRUE(raises.empty());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("no skin 4 in a catalogue of 4"), std::string::npos) << errors[0];
}

// The first record that lists the level counts, at the level's first place in it.
TEST_F(SkinManagerTest, TheRewardLookupTakesTheFirstRecordAndTheFirstPlaceInTableOrder) {
  StartScene({}, std::vector<FigureShape>(4), {{2, {3, 4, 5, 6}}, {1, {6, 7, 6}}, {3, {9}}});
  struct Case {
    int level;
    bool found;
    int skin;
    int index;
  } cases[] = {{3, true, 2, 0}, {6, true, 2, 3}, {7, true, 1, 1}, {9, true, 3, 0}, {8, false, 0, 0}, {0, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    SkinLevelRewardStruct record{99, {42}};
    int index = -1;
    EXPECT_EQ(skins->GetSkinLevelRewardStruct(c.level, record, index), c.found);
    EXPECT_EQ(record.skinIndex, c.skin);
    EXPECT_EQ(index, c.index);
    if (c.found)
      EXPECT_EQ(record, skins->skinLevelRewards[c.skin == 2 ? 0 : c.skin == 1 ? 1 : 2]);
    else
      EXPECT_TRUE(record.skinLevelIndexes.empty());
  }
}

// The level passed is currentLevel + 1; the fractions are 32-bit divisions; only the first one
// shows the skin to be won.
TEST_F(SkinManagerTest, GiftFractionsCountTheLevelJustPassedAndTheFirstShowsTheSkinToBeWon) {
  struct Case {
    const char* label;
    std::vector<SkinLevelRewardStruct> rewards;
    int currentLevel;
    float after, before;
    int preview;  // shown by the first fraction; -1: left as it was
  } cases[] = {
      {"first of four", {{2, {3, 4, 5, 6}}}, 2, 0.25f, 0, 2},
      {"third of four", {{2, {3, 4, 5, 6}}}, 4, 0.75f, 0.5f, 2},
      {"last of four", {{2, {3, 4, 5, 6}}}, 5, 1, 0.75f, 2},
      {"a record of one level", {{3, {1}}}, 0, 1, 0, 3},
      {"in two records: the first counts", {{1, {7, 8}}, {3, {8, 9, 10}}}, 7, 1, 0.5f, 1},
      {"19 of 20", {{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}}, 18, 19.0f / 20, 18.0f / 20, 1},
      {"in no record", {{2, {3, 4}}}, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartScene({}, std::vector<FigureShape>(4), c.rewards, c.currentLevel);
    newSkin->LoadNewSkinPreview(0);  // what an earlier gift left on the panel
    EXPECT_FLOAT_EQ(skins->GetPreviousRewardGitPersentage(), c.before);
    EXPECT_EQ(PreviewShown(), 0) << "the previous fraction has no side effect";
    EXPECT_EQ(skins->GetRewardGiftPersentage(), c.after) << "exactly the division";
    EXPECT_EQ(PreviewShown(), c.preview == -1 ? 0 : c.preview);
  }
}

// The gift grant wears the record's skin, and then the screen moves on; a run ending on a skin the
// player owns pays money instead (one level's pay: none here, with no money in the scene) and wears
// nothing; a level in no record grants nothing and the screen still moves on.
TEST_F(SkinManagerTest, TheGiftGrantWearsTheRecordsSkinThenRaisesItsChannelFoundOrNot) {
  struct Case {
    const char* label;
    int currentLevel;
    int skin2;  // the reward's status before the grant
    std::vector<int> statuses;
    Lines raises;
  } cases[] = {
      {"a level of the record", 3, 0, {1, 1, 2, 0},
       {"PanelNewSkinUnlock.OnOpenNewSkinFromRewardPanel()", "SkinManager.OnNewSkinSelected()",
        "SkinManager.OnOpenedNewSkinFromSkinRewardPanel()"}},
      {"a level of the record, its skin owned", 3, 1, {1, 2, 1, 0},
       {"PanelNewSkinUnlock.OnOpenNewSkinFromRewardPanel()", "SkinManager.OnPrizeMoneyInsteadOfSkin(0)",
        "SkinManager.OnOpenedNewSkinFromSkinRewardPanel()"}},
      {"a level in no record", 6, 1, {1, 2, 1, 0},
       {"PanelNewSkinUnlock.OnOpenNewSkinFromRewardPanel()", "SkinManager.OnOpenedNewSkinFromSkinRewardPanel()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshInstall();
    // Skin 1 is worn; skin 2 is the reward.
    StartScene([&c](engine::PrefsStore& prefs) {
      prefs.SetInt("SkinStatus0", 1);
      prefs.SetInt("SkinStatus1", 2);
      prefs.SetInt("SkinStatus2", c.skin2);
    }, std::vector<FigureShape>(4), {{2, {2, 3, 4}}}, c.currentLevel);
    PanelNewSkinUnlock::OnOpenNewSkinFromRewardPanel.Raise();
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_EQ(raises, c.raises);
  }
}

TEST_F(SkinManagerTest, TheInstanceIsTheFirstManagerAndReadsEmptyOnceItIsGone) {
  StartScene();
  SkinManager* second = world().CreateObject("second")->AddComponent<SkinManager>();
  EXPECT_EQ(SkinManager::instance.get(), skins) << "the first one created";
  world().DestroyImmediate(&skins->gameObject());
  EXPECT_EQ(SkinManager::instance.get(), nullptr) << "never a dangling pointer";
  SkinManager* third = world().CreateObject("third")->AddComponent<SkinManager>();
  EXPECT_EQ(SkinManager::instance.get(), third) << "the next one created takes the empty place";
  (void)second;
  // A manager destroyed leaves its channels as it found them.
  const auto listeners = ButtonSkinChange::OnSkinButtonPressed.ListenerCount();
  world().DestroyImmediate(&third->gameObject());
  EXPECT_EQ(ButtonSkinChange::OnSkinButtonPressed.ListenerCount(), listeners - 1);
}

// However the catalogue goes, `instance` reads empty from then on, and what reads the worn skin
// afterwards finds no catalogue rather than a freed one: a hero keeps his own meshes.
TEST_F(SkinManagerTest, TheInstanceReadsEmptyHoweverTheCatalogueGoes) {
  enum class Gone { AtOnce, AtTheEndOfTheFrame, WithTheScene };
  for (Gone gone : {Gone::AtOnce, Gone::AtTheEndOfTheFrame, Gone::WithTheScene}) {
    SCOPED_TRACE(static_cast<int>(gone));
    StartScene();
    ASSERT_EQ(SkinManager::instance.get(), skins);
    switch (gone) {
      case Gone::AtOnce: world().DestroyImmediate(&skins->gameObject()); break;
      case Gone::AtTheEndOfTheFrame:
        world().Destroy(&skins->gameObject());
        EXPECT_EQ(SkinManager::instance.get(), skins) << "still there until its frame ends";
        Frames(1);
        break;
      case Gone::WithTheScene: world().Clear(); break;
    }
    EXPECT_EQ(SkinManager::instance.get(), nullptr);
    EXPECT_FALSE(SkinManager::instance.IsAlive());
    AnimationSkinLoader* hero = Hero("After");
    Frames(1);  // dressed before his first frame, from no catalogue
    EXPECT_EQ(hero->bodySkinnedMeshRenderer->sharedMesh->name, "After Body");
    EXPECT_TRUE(hero->capSkinnedMeshRenderer->gameObject().activeSelf());
  }
}

}  // namespace
