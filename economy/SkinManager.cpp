/*
 * Keeps which skins the player has and which one is worn, in the preferences and in a list cached
 * from them. A shop press and a prize taken from the new-skin panel both end in EnableSkin, which
 * stores the change before it tells the listeners. The gift progress and prize questions all look
 * up the level just passed in the reward runs, so they agree on which run is meant. Awake must
 * size the status list before loading it.
 */
#include "economy/SkinManager.h"

#include <string>

#include "channels/ButtonSkinChangeChannels.h"
#include "channels/PanelNewSkinUnlockChannels.h"
#include "core/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "economy/NewSkinPreview.h"
#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/World.h"
#include "sdk/analytics/Analytics.h"

engine::Ref<SkinManager> SkinManager::instance;

namespace {

void ForgetInstance() { SkinManager::instance.Reset(); }
// The constant exists for its initialiser, which hands ForgetInstance to StaticState while the
// program's statics are set up.
const bool kStaticsRegistered = engine::StaticState::Register("SkinManager", &ForgetInstance);

constexpr std::int32_t kWorn = 2, kOpened = 1;

// Skin 0's key is made the same way, so one key serves the load and the writes.
std::string StatusKey(int skin) { return "SkinStatus" + std::to_string(skin); }

}  // namespace

void SkinManager::Awake() {
  // The first manager keeps the place; a later one does not replace it while it is set.
  if (!instance) instance = this;
  levelManager = world().Service<LevelManager>();
  if (!levelManager) levelManager = world().FindObjectOfType<LevelManager>(true);
  subscriptions_.Join<&SkinManager::OnSkinButtonPressed>(ButtonSkinChangeChannels::OnSkinButtonPressed, this);
  subscriptions_.Join<&SkinManager::OnOpenNewSkinFromRewardPanel>(PanelNewSkinUnlockChannels::OnOpenNewSkinFromRewardPanel, this);
  // LoadSkinIndexes walks this list, so with the size not yet set it would load nothing.
  skinStatuses.assign(skins.size(), 0);
  LoadSkinIndexes();
}

// Ascending, so of several skins stored as worn the highest index wins; with none stored as worn
// the worn skin stays what it was.
void SkinManager::LoadSkinIndexes() {
  auto& prefs = runtime().prefs;
  for (std::size_t i = 0; i < skinStatuses.size(); ++i) {
    // Without a stored value skin 0 counts as worn and the others as not opened. Once EnableSkin
    // moves from skin 0 to another, it stores 1 for skin 0, so this default no longer applies.
    skinStatuses[i] = prefs.GetInt(StatusKey(static_cast<int>(i)), i == 0 ? kWorn : 0);
    if (skinStatuses[i] == kWorn) currentOpenedSkin = static_cast<std::int32_t>(i);
  }
}

SkinStruct SkinManager::GetCurrentSkinStruct() const {
  if (currentOpenedSkin < 0 || static_cast<std::size_t>(currentOpenedSkin) >= skins.size()) return {};
  return skins[static_cast<std::size_t>(currentOpenedSkin)];
}

// Store and cached list change together, so the shop, which reads the list, shows what the next
// start will load.
void SkinManager::WriteStatus(int skin, std::int32_t status) {
  runtime().prefs.SetInt(StatusKey(skin), status);
  if (skin >= 0 && static_cast<std::size_t>(skin) < skinStatuses.size()) skinStatuses[static_cast<std::size_t>(skin)] = status;
}

// No test of the skin's status: the callers decide whether the player may have it.
void SkinManager::EnableSkin(int skinID) {
  if (skinID < 0 || static_cast<std::size_t>(skinID) >= skins.size()) {
    engine::Debug::LogError("skins: no skin " + std::to_string(skinID) + " in a catalogue of " + std::to_string(skins.size()));
    return;
  }
  // The old skin is lowered before the new one is raised. If skin 3 is worn and chosen again, its
  // status goes to 1 and then to 2; the other order would leave it at 1, with no skin stored as
  // worn.
  WriteStatus(currentOpenedSkin, kOpened);
  currentOpenedSkin = skinID;
  WriteStatus(skinID, kWorn);
  const Tandem::EventParams parameters{{"SkinIndex", skinID}};
  Tandem::Analytics::LogEvent("SkinChange", &parameters);
  // Raised last, because the shop rebuilds its buttons from the statuses inside this call.
  OnNewSkinSelected.Raise();
}

void SkinManager::OnSkinButtonPressed(int skinID) { EnableSkin(skinID); }

// The first run that holds the level wins, so the order of the rewards is their priority. The
// index counts from 0: level 4 in the run 2, 3, 4, 5 gives 2. Without a match both outputs are
// cleared.
bool SkinManager::GetSkinLevelRewardStruct(int level, SkinLevelRewardStruct& skinLevelRewardStruct, int& index) const {
  for (const SkinLevelRewardStruct& reward : skinLevelRewards)
    for (std::size_t j = 0; j < reward.skinLevelIndexes.size(); ++j)
      if (reward.skinLevelIndexes[j] == level) {
        skinLevelRewardStruct = reward;
        index = static_cast<int>(j);
        return true;
      }
  skinLevelRewardStruct = {};
  index = 0;
  return false;
}

// currentLevel counts from 0 and the runs from 1. Without a level manager the result is 0, which
// no run read from the catalogue contains.
int SkinManager::PassedLevelNumber() const { return levelManager ? levelManager->currentLevel + 1 : 0; }

// The share of the run including this level: level 4 of 2, 3, 4, 5 gives 3 / 4 = 0.75. A match
// also switches the preview to that prize. The divisor is not 0, since the level was found in the
// list.
float SkinManager::GetRewardGiftPersentage() {
  SkinLevelRewardStruct reward;
  int j = 0;
  if (!GetSkinLevelRewardStruct(PassedLevelNumber(), reward, j)) return 0;
  if (newSkinPreview) newSkinPreview->LoadNewSkinPreview(reward.skinIndex);
  return static_cast<float>(j + 1) / static_cast<float>(reward.skinLevelIndexes.size());
}

// The share before this level, 2 / 4 = 0.5 in the same example, and 0 on the first level of a run.
float SkinManager::GetPreviousRewardGitPersentage() const {
  SkinLevelRewardStruct reward;
  int j = 0;
  if (!GetSkinLevelRewardStruct(PassedLevelNumber(), reward, j)) return 0;
  return static_cast<float>(j) / static_cast<float>(reward.skinLevelIndexes.size());
}

bool SkinManager::PrizeOwned() const {
  SkinLevelRewardStruct reward;
  int j = 0;
  if (!GetSkinLevelRewardStruct(PassedLevelNumber(), reward, j)) return false;
  const auto skin = static_cast<std::size_t>(reward.skinIndex);
  // True only on the last level of a run, and for any status but 0. A negative skin index becomes
  // a huge unsigned number and fails the size test.
  return j + 1 == static_cast<int>(reward.skinLevelIndexes.size()) && skin < skinStatuses.size() && skinStatuses[skin] != 0;
}

// An owned prize pays the same sum as the set reward for passing a level, or 0 when the scene has
// no currency manager.
int SkinManager::PrizeMoney() const {
  const CurrencyManager* money = world().Service<CurrencyManager>();
  return money ? money->GetEarningMoneyAmountPerLevelPass() : 0;
}

int SkinManager::PrizeLevel(int skin) const {
  // The last level in the list is the one that wins the skin: the run 2, 3, 4, 5 gives 5. A result
  // of 0 means no run awards it.
  for (auto& reward : skinLevelRewards)
    if (reward.skinIndex == skin && !reward.skinLevelIndexes.empty()) return reward.skinLevelIndexes.back();
  return 0;
}

// The channel goes out found or not: the screen then moves on as the next button would.
void SkinManager::OnOpenNewSkinFromRewardPanel() {
  SkinLevelRewardStruct reward;
  int j = 0;
  // Ownership is tested before the grant, because EnableSkin sets the status to 2 and PrizeOwned
  // would then be true for a skin just won. One call therefore gives either money or the skin.
  if (PrizeOwned())
    OnPrizeMoneyInsteadOfSkin.Raise(PrizeMoney());
  else if (GetSkinLevelRewardStruct(PassedLevelNumber(), reward, j))
    EnableSkin(reward.skinIndex);
  OnOpenedNewSkinFromSkinRewardPanel.Raise();
}
