/*
 * Empties both places a level pack is held, then sends the game through its own level flow so the
 * packs have to be loaded again. Both refusals return before anything is cleared, so a refused
 * reload changes nothing.
 */
#include "window/LevelReload.h"

#include "app/App.h"
#include "content/AssetBundleManager.h"
#include "core/LevelManager.h"
#include "core/StageManager.h"

namespace app::window {

std::string ReloadCurrentLevel(App& app) {
  engine::World& world = app.world();
  auto* levels = world.Service<LevelManager>();
  auto* stages = world.FindObjectOfType<StageManager>();
  if (!levels || !stages || !AssetBundleManager::instance) return "no level is loaded yet; the new packs load with the first one";
  if (AssetBundleManager::activeRequest) return "a pack is downloading; the new content shows from the next level load";
  // Both stores must be empty before the level flow starts below: an entry left in either could
  // bring the old content back.
  AssetBundleManager::assetBundles.clear();
  // Built-in packs pass through the download cache too (keyed by their file), so every entry goes.
  for (const LevelPackInfo& pack : AssetBundleManager::instance->LevelPackInfos)
    app.runtime().cache.Remove(AssetBundleManager::getLevelPackURL(pack.id),
                               static_cast<std::uint32_t>(AssetBundleManager::getLevelPackVersion(pack.id)));
  // The notice shows the stored number plus one, so 2 reads as "level 3".
  const int level = levels->GetCurrentLevel() + 1;
  if (stages->stageState == EStageState::IntroIdle) {
    levels->OnEndStages();
    return "level " + std::to_string(level) + " reloaded in the menu with the new content";
  }
  levels->OnRestartLevel();
  return "level " + std::to_string(level) + " restarted with the new content";
}

}  // namespace app::window
