#include "app/scene/AdsBuilder.h"

#include "ads/GameAdManager.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

void BuildAds(engine::SceneBuilder& b) { b.Object("gameAdManager").With<GameAdManager>(); }

}  // namespace app
