#pragma once
// The skin catalogue and the keeper of the skins' state: which skins the player has opened, which
// one is worn, and which skin a run of passed levels wins. Every way of getting a skin (the
// starting skin, buying it, its advert, the level reward) ends in EnableSkin, which opens and wears
// it at once and raises OnNewSkinSelected; the hero, the previews and the skin panel follow.
//
// Statuses are persisted one integer key per skin ("SkinStatus0", default 2, and "SkinStatus" + i,
// default 0), written the moment they change. They are loaded on creation, not before the first
// frame: every component that reads the worn skin before its own first frame (a hero, a preview),
// wherever it stands in the scene, then reads the loaded value.
//
// Deliberate departures: `instance` reads empty once its object is destroyed (never a dangling
// static), so the next SkinManager created takes its place; EnableSkin refuses, with a log line, a
// skin index outside the catalogue instead of writing a key no skin reads.
#include <cstdint>
#include <vector>

#include "channels/SkinManagerChannels.h"
#include "core/Subscriptions.h"
#include "economy/SkinLevelRewardStruct.h"
#include "economy/SkinStruct.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

class LevelManager;
class NewSkinPreview;

class SkinManager : public engine::Component, public SkinManagerChannels {
 public:
  // The first SkinManager created that still exists.
  static engine::Ref<SkinManager> instance;

  engine::Ref<NewSkinPreview> newSkinPreview;          // set in the scene
  std::vector<SkinStruct> skins;                       // index 0 is the starting skin; set in the scene
  std::vector<SkinLevelRewardStruct> skinLevelRewards;  // in priority order; set in the scene
  engine::Ref<LevelManager> levelManager;              // found on creation
  std::vector<std::int32_t> skinStatuses;              // 0 not opened, 1 opened, 2 worn
  std::int32_t currentOpenedSkin = 0;

  // A copy of the worn skin's five references (all empty outside the catalogue).
  SkinStruct GetCurrentSkinStruct() const;
  std::int32_t GetCurrentSkinIndex() const { return currentOpenedSkin; }
  // The live array, not a copy.
  std::vector<std::int32_t>& GetSkinStatuses() { return skinStatuses; }
  // True, the record and the position where `level` first occurs in table order; otherwise false,
  // an empty record and 0.
  bool GetSkinLevelRewardStruct(int level, SkinLevelRewardStruct& skinLevelRewardStruct, int& index) const;
  // The gift's fill after and before the level being passed (its number is currentLevel + 1), as
  // 32-bit fractions; 0 for a level in no record. The first also shows the skin to be won on the
  // new-skin preview.
  float GetRewardGiftPersentage();
  float GetPreviousRewardGitPersentage() const;
  // The last level of the first record that awards `skin` (the level that wins it), 0 when no
  // record does: the skin panel shows a prize that way instead of selling it.
  int PrizeLevel(int skin) const;
  // The level being passed ends a run whose skin the player owns already: the new-skin panel
  // offers money instead (PrizeMoney), never the skin again.
  bool PrizeOwned() const;
  // What a run ending on an owned skin pays instead: one level's pay (0 without the money).
  int PrizeMoney() const;

  // Opens and wears the skin: the skin worn so far becomes 1, this one 2, then "SkinChange" and
  // OnNewSkinSelected, even when it was worn already.
  void EnableSkin(int skinID);
  void LoadSkinIndexes();

  // Channel listeners.
  void OnSkinButtonPressed(int skinID);
  void OnOpenNewSkinFromRewardPanel();

 protected:
  void Awake() override;

 private:
  // The number of the level being passed; 0 without a level manager (no record lists 0).
  int PassedLevelNumber() const;
  void WriteStatus(int skin, std::int32_t status);
  core::Subscriptions subscriptions_{*this};
};
