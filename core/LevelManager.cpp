#include "core/LevelManager.h"

#include "content/AssetBundleManager.h"
#include "core/StageManager.h"
#include "engine/runtime/Facades.h"
#include "platform/AppAnalyticsPlatform.h"
#include "ui/ButtonLevel.h"

void LevelManager::Awake() {
  AppAnalyticsPlatform::SetDataCollectionEnabled(true);
  level = engine::PlayerPrefs::GetInt("level", 0);
  CalculateCurrentLevel();
  StageManager::OnDoneWithLevel.Join<&LevelManager::OnDoneWithLevel>(this);
  StageManager::OnDoneWithLevelAndStartNext.Join<&LevelManager::OnDoneWithLevelAndStartNext>(this);
  StageManager::OnRestartLevel.Join<&LevelManager::OnRestartLevel>(this);
  StageManager::OnEndStages.Join<&LevelManager::OnEndStages>(this);
  ButtonLevel::OnSelectDirectLevel.Join<&LevelManager::OnSelectDirectLevel>(this);
}

void LevelManager::OnDestroy() {
  StageManager::OnDoneWithLevel.Leave<&LevelManager::OnDoneWithLevel>(this);
  StageManager::OnDoneWithLevelAndStartNext.Leave<&LevelManager::OnDoneWithLevelAndStartNext>(this);
  StageManager::OnRestartLevel.Leave<&LevelManager::OnRestartLevel>(this);
  StageManager::OnEndStages.Leave<&LevelManager::OnEndStages>(this);
  ButtonLevel::OnSelectDirectLevel.Leave<&LevelManager::OnSelectDirectLevel>(this);
}

void LevelManager::Start() {
  isSpeacialSelection = false;
  SelectLevel(false);
}

void LevelManager::CalculateCurrentLevel() { currentLevel = totalNumberOfLevels > 0 ? level % totalNumberOfLevels : 0; }

void LevelManager::CountLevel() {
  level += 1;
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

void LevelManager::SendDownloadRequest() {
  int next = 11;
  if (currentLevel >= 10 && currentLevel <= 19) next = 21;
  if (currentLevel >= 20 && currentLevel <= 29) next = 31;
  if (currentLevel >= 30 && currentLevel <= 39) next = 41;
  AssetBundleManager::DownloadLevel(next);
}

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
  currentLevel = levelIndex;
  isSpeacialSelection = true;
  SelectLevel(true);
}
