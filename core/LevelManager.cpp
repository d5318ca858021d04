#include "core/LevelManager.h"

#include <algorithm>
#include <string>

#include "channels/ButtonLevelChannels.h"
#include "channels/StageManagerChannels.h"
#include "content/AssetBundleManager.h"
#include "engine/runtime/Facades.h"
#include "platform/AppAnalyticsPlatform.h"

void ToTraceValue(engine::TraceWriter& out, const LevelSORef& level) { level ? out.Text(level->name) : out.Null(); }

namespace {

// The counter grows by one a passed level from 0: ten million is decades of play every day, so a
// stored value outside 0 to that was written by hand or by a fault, never by playing. Bounding it
// keeps the level index, and so the pack it asks for, inside the pack table.
constexpr std::int32_t kMaxLevelCounter = 10'000'000;

std::int32_t ReadLevelCounter() {
  std::int32_t stored = engine::PlayerPrefs::GetInt("level", 0);
  std::int32_t sound = std::clamp(stored, 0, kMaxLevelCounter);
  if (sound != stored)
    engine::Debug::LogError("LevelManager: the stored \"level\" " + std::to_string(stored) + " is not a level counter (0 to " +
                            std::to_string(kMaxLevelCounter) + "); read as " + std::to_string(sound) + ".");
  return sound;
}

}  // namespace

void LevelManager::Awake() {
  AppAnalyticsPlatform::SetDataCollectionEnabled(true);
  level = ReadLevelCounter();
  CalculateCurrentLevel();
  world().SetService(this);
  // Left together by the member on destruction.
  subscriptions_.Join<&LevelManager::OnDoneWithLevel>(StageManagerChannels::OnDoneWithLevel, this);
  subscriptions_.Join<&LevelManager::OnDoneWithLevelAndStartNext>(StageManagerChannels::OnDoneWithLevelAndStartNext, this);
  subscriptions_.Join<&LevelManager::OnRestartLevel>(StageManagerChannels::OnRestartLevel, this);
  subscriptions_.Join<&LevelManager::OnEndStages>(StageManagerChannels::OnEndStages, this);
  subscriptions_.Join<&LevelManager::OnSelectDirectLevel>(ButtonLevelChannels::OnSelectDirectLevel, this);
}

void LevelManager::Start() {
  isSpeacialSelection = false;
  SelectLevel(false);
}

void LevelManager::CalculateCurrentLevel() { currentLevel = totalNumberOfLevels > 0 ? level % totalNumberOfLevels : 0; }

void LevelManager::CountLevel() {
  level = std::min(level + 1, kMaxLevelCounter);
  engine::PlayerPrefs::SetInt("level", level);
}

void LevelManager::SelectLevel(bool startLevel) {
  auto life = std::weak_ptr<const bool>(this->life());
  AssetBundleManager::LoadLevel(currentLevel + 1, [this, life, startLevel](LevelSORef levelSO) {
    if (life.expired()) return;
    OnLevelSelected.Raise(levelSO, isSpeacialSelection ? currentLevel : level, startLevel);
    SendDownloadRequest();
  });
}

int LevelManager::LevelFetchedInAdvance(int level) {
  int next = kLevelsFetchedInAdvance[0];
  if (level >= 10 && level <= 19) next = kLevelsFetchedInAdvance[1];
  if (level >= 20 && level <= 29) next = kLevelsFetchedInAdvance[2];
  if (level >= 30 && level <= 39) next = kLevelsFetchedInAdvance[3];
  return next;
}

void LevelManager::SendDownloadRequest() { AssetBundleManager::DownloadLevel(LevelFetchedInAdvance(currentLevel)); }

void LevelManager::OnDoneWithLevel() {
  if (!isSpeacialSelection || level == currentLevel) CountLevel();
  isSpeacialSelection = false;
  CalculateCurrentLevel();
  SelectLevel(false);
}

void LevelManager::OnDoneWithLevelAndStartNext() {
  if (isSpeacialSelection && level != currentLevel) {
    // A replay of an earlier level goes on to the following authored level, still as a replay.
    currentLevel += 1;
    if (currentLevel == totalNumberOfLevels) currentLevel = 0;
    SelectLevel(true);
    return;
  }
  CountLevel();
  CalculateCurrentLevel();
  SelectLevel(true);
}

void LevelManager::OnRestartLevel() { SelectLevel(true); }

void LevelManager::OnEndStages() {
  isSpeacialSelection = false;
  CalculateCurrentLevel();
  SelectLevel(false);
}

void LevelManager::OnSelectDirectLevel(int levelIndex) {
  if (levelIndex < 0 || levelIndex >= totalNumberOfLevels) {
    // Only the level select panel's cells raise this, with indexes it checked; anything else
    // (a script, a stray raise) names no level. The current selection stays as it was.
    engine::Debug::LogError("level select: level index " + std::to_string(levelIndex) + " is outside 0.." +
                            std::to_string(totalNumberOfLevels - 1) + "; ignored");
    return;
  }
  currentLevel = levelIndex;
  isSpeacialSelection = true;
  SelectLevel(true);
}
