/*
 * Switches the world to scene 1 as soon as Start runs.
 */
#include "core/Loader.h"

#include "engine/scene/World.h"

void Loader::Start() { world().LoadScene(1); }
