#pragma once
// Level packs: the AssetBundleManager with its pack table and server addresses.
#include "app/config/LevelPacksConfig.h"

class AssetBundleManager;

namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

AssetBundleManager* BuildLevelPacks(engine::SceneBuilder& b, const LevelPacksConfig& config);

}  // namespace app
