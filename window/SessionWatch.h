#pragma once
// SessionWatch: `tobin play --watch` over a session — the content watcher (ContentWatcher) on the
// folders PlayOptions names (by default the source tree's story/ and assets/game.json, the build's
// packs/ and pictures/, the built-in files to the assets folder), and what follows a rebuild: the
// current level reloaded in place, a notice, a line on the error stream and a note in the
// recording; a build with faults rebuilds nothing and its faults stay on screen until mended.
// Main thread only.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "window/ContentWatcher.h"
#include "window/PlayOptions.h"
#include "window/SessionRecording.h"

namespace app {
class App;
}

namespace app::window {

class SessionWatch {
 public:
  SessionWatch(const PlayOptions& options, const std::filesystem::path& assetsDir);

  // Once a frame, after its steps: rebuilds and reloads when a source changed; `notice` shows a line.
  void Poll(double realNow, App& app, SessionRecording& recording, const std::function<void(std::string)>& notice,
            std::ostream& err);

  const ContentWatcher& watcher() const { return watcher_; }
  const std::vector<std::string>& faults() const { return watcher_.faults(); }

 private:
  ContentWatcher watcher_;
};

}  // namespace app::window
