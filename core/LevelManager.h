#pragma once
// Level progression: keeps the persisted level counter, maps it onto the authored levels, loads the
// selected level's content through the pack service and hands it to the stage flow and the UI
// through OnLevelSelected. Also asks for the next group's pack in advance.
#include <array>
#include <cstdint>

#include "channels/LevelManagerChannels.h"
#include "content/LevelSO.h"
#include "core/Subscriptions.h"
#include "engine/scene/Component.h"

class LevelManager : public engine::Component, public LevelManagerChannels {
 public:
  std::int32_t totalNumberOfLevels = 50;
  std::int32_t level = 0;
  std::int32_t currentLevel = 0;
  bool isSpeacialSelection = false;

  std::int32_t GetCurrentLevel() const { return currentLevel; }
  std::int32_t GetNumberOfTotalLevels() const { return totalNumberOfLevels; }
  std::int32_t GetReachedMaxLevel() const { return level < totalNumberOfLevels ? level : totalNumberOfLevels - 1; }

  void OnDoneWithLevel();
  void OnDoneWithLevelAndStartNext();
  void OnRestartLevel();
  void OnEndStages();
  void OnSelectDirectLevel(int levelIndex);

  // The level numbers fetched in advance: the first of each later group of ten, requested while
  // the player is still in the group before it. The pack table must name a pack for each.
  static constexpr std::array<int, 4> kLevelsFetchedInAdvance{11, 21, 31, 41};
  // The level number fetched in advance while `currentLevel` (0-based) is played.
  static int LevelFetchedInAdvance(int currentLevel);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void CalculateCurrentLevel();
  void SelectLevel(bool startLevel);
  void SendDownloadRequest();
  void CountLevel();
  core::Subscriptions subscriptions_{*this};
};
