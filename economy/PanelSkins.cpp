/*
 * Fills the skin shop from the saved skin statuses, the highest level reached and the balance.
 * Opening the panel and each change of skin run the same full rebuild, so the button that loses
 * the worn mark is refreshed along with the one that gains it. The balance arrives by channel
 * after each change of money and is written once directly on opening.
 */
#include "economy/PanelSkins.h"

#include <string>

#include "channels/CurrencyManagerChannels.h"
#include "channels/SkinManagerChannels.h"
#include "core/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "economy/SkinManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "sdk/analytics/Analytics.h"

void PanelSkins::Awake() {
  FindLevelManager();
  subscriptions_.Join<&PanelSkins::OnNewSkinSelected>(SkinManagerChannels::OnNewSkinSelected, this);
  subscriptions_.Join<&PanelSkins::OnMoneyAmountUpdated>(CurrencyManagerChannels::OnMoneyAmountUpdated, this);
}

void PanelSkins::FindLevelManager() {
  if (levelManager) return;
  levelManager = world().Service<LevelManager>();
  if (!levelManager) levelManager = world().FindObjectOfType<LevelManager>(true);
}

void PanelSkins::OpenSkinPanel() {
  // Buttons and balance are written while the panel is still hidden, so it does not appear with
  // old contents.
  LoadSkinButtons();
  const CurrencyManager* money = world().Service<CurrencyManager>();
  // Written by hand because the money listener joins only in Awake, which a panel built closed has
  // not reached before its first opening.
  OnMoneyAmountUpdated(money ? money->money : 0);
  gameObject().SetActive(true);
  OnPanelSkinsOpen.Raise();
  Tandem::Analytics::LogEvent("SkinPanelOpen");
}

void PanelSkins::CloseSkinPanel() {
  OnPanelSkinsClose.Raise();
  gameObject().SetActive(false);
}

// A status other than 0 and 2 shows as owned: the player keeps what an odd value may have meant.
void PanelSkins::LoadSkinButtons() {
  FindLevelManager();
  SkinManager* catalogue = SkinManager::instance.get();
  if (!catalogue) return;
  const std::vector<std::int32_t>& statuses = catalogue->GetSkinStatuses();
  const int reached = levelManager ? levelManager->GetReachedMaxLevel() : 0;
  // Stops at the shorter list: with 12 buttons and 10 skins, the last two buttons are left as they
  // were.
  for (std::size_t i = 0; i < buttonSkinChanges.size() && i < statuses.size(); ++i) {
    ButtonSkinChange* button = buttonSkinChanges[i].get();
    if (!button) continue;
    const std::int32_t status = statuses[i];
    const ESkinButtonState state = status == 0   ? ESkinButtonState::NotOpened
                                   : status == 2 ? ESkinButtonState::Selected
                                                 : ESkinButtonState::NotSelected;
    button->wonAtLevel = catalogue->PrizeLevel(static_cast<int>(i));
    button->LoadButton(static_cast<int>(i), state, reached);
  }
}

void PanelSkins::OnNewSkinSelected() { LoadSkinButtons(); }

void PanelSkins::OnMoneyAmountUpdated(int amount) {
  if (txtCurrentMoneyAmount) txtCurrentMoneyAmount->text = std::to_string(amount);
}
