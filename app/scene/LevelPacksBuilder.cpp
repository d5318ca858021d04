/*
 * Creates the level pack manager on an object of its own, fills its table and both addresses from
 * the config and returns it.
 */
#include "app/scene/LevelPacksBuilder.h"

#include "content/AssetBundleManager.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

AssetBundleManager* BuildLevelPacks(engine::SceneBuilder& b, const LevelPacksConfig& config) {
  auto* manager = b.Object("assetBundleManager").Add<AssetBundleManager>();
  manager->LevelPackInfos = config.LevelPackInfos;
  manager->levelPackServerUrl = config.levelPackServerUrl;
  manager->localTestServerUrl = config.localTestServerUrl;
  return manager;
}

}  // namespace app
