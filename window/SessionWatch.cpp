/*
 * Polls the content watcher and turns a finished build into a reload of the current level. The
 * watcher's folders are fixed at construction from the options, with defaults under the source and
 * build trees. Each build it hands back ends in a notice and a recording note, whether it was
 * sound or refused.
 */
#include "window/SessionWatch.h"

#include <ostream>

#include "window/LevelReload.h"

namespace app::window {

namespace {

WatchOptions WatchFor(const PlayOptions& options, const std::filesystem::path& assetsDir) {
  WatchOptions watch;
  watch.sources = options.sources ? *options.sources : std::filesystem::path(TOBIN_SOURCE_DIR) / "story";
  watch.table = options.watchTable ? *options.watchTable : std::filesystem::path(TOBIN_SOURCE_DIR) / "assets" / "game.json";
  watch.packsOut = options.watchPacks ? *options.watchPacks : std::filesystem::path(TOBIN_BINARY_DIR) / "packs";
  watch.pictures = options.watchPictures ? *options.watchPictures : std::filesystem::path(TOBIN_BINARY_DIR) / "pictures";
  // Unlike the four paths above, this one has no option of its own and follows the assets folder.
  watch.includedOut = assetsDir;
  return watch;
}

}  // namespace

SessionWatch::SessionWatch(const PlayOptions& options, const std::filesystem::path& assetsDir)
    : watcher_(WatchFor(options, assetsDir)) {}

void SessionWatch::Poll(double realNow, App& app, SessionRecording& recording, const std::function<void(std::string)>& notice,
                        std::ostream& err) {
  std::optional<ContentBuild> build = watcher_.Poll(realNow);
  if (!build) return;
  // Returning here leaves the running level untouched when the sources have faults.
  if (!build->sound) {
    notice("the level sources have faults; nothing was rebuilt");
    recording.Note("content rebuild refused: " + build->summary);
    return;
  }
  // Reloaded first, because the notice, the error line and the note all quote the text it returns.
  std::string what = ReloadCurrentLevel(app);
  notice("packs rebuilt: " + what);
  err << "tobin play: packs rebuilt: " << what << "\n";
  recording.Note("content rebuilt and reloaded here (" + what + "); the replay uses the packs as they are then");
}

}  // namespace app::window
