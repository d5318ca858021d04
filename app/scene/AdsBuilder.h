#pragma once
// The game's advert gateway.
namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildAds(engine::SceneBuilder& b);

}  // namespace app
