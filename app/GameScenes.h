#pragma once
#include "app/GameConfig.h"
#include "engine/scene/World.h"

namespace app {

// The loader scene (build index 0): only the Loader, which loads the game scene.
void BuildLoaderScene(engine::World& world);
// The game scene (build index 1): every manager and panel built so far, one object each, named
// after the field that refers to it; composed of the builders under app/scene/, one a subsystem or
// panel, each given its own part of the configuration.
void BuildGameScene(engine::World& world, const GameConfig& config);

}  // namespace app
