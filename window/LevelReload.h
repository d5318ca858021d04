#pragma once
// LevelReload: after the content tool rebuilt the packs (`tobin play --watch`), the game lets go of
// the packs it holds — the ones in memory and the copies in its download cache (the built-in packs
// pass through it as well; the pack server hosts the rebuilt ones) — and loads the current level again through its own level selection, so the
// new content shows in place: a running level starts again from its first stage, the menu shows the
// level's idle scene again. A development aid of the window; a phone never does this.
#include <string>

namespace app {
class App;
}

namespace app::window {

// What was done, for the window's notice ("level 3 restarted with the new content").
std::string ReloadCurrentLevel(App& app);

}  // namespace app::window
