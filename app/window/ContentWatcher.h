#pragma once
// ContentWatcher: `tobin play --watch` — notices an edited level source (the sources folder's
// sprites.json and levels/*.json, and the pack table) and rebuilds the packs with the content tool,
// as `tobin-pack build` would: into the packs folder the pack server hosts and the app's built-in
// files. A build with faults writes nothing (the tool's rule) and leaves its fault lines here for
// the window to show until a later build is sound. Looks at the files twice a second at most, on the
// main thread; a build runs there too (the tool's registries are the game's).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app::window {

struct WatchOptions {
  std::filesystem::path sources;      // DIR/sprites.json, DIR/levels/*.json
  std::filesystem::path table;        // the pack table (game.json)
  std::filesystem::path packsOut;     // every pack (what the pack server hosts)
  std::filesystem::path includedOut;  // the app's built-in files folder
};

struct ContentBuild {
  bool sound = false;
  std::vector<std::string> faults;  // the tool's fault lines, one each
  std::string summary;              // its last line on standard output, or the first fault
};

class ContentWatcher {
 public:
  explicit ContentWatcher(WatchOptions options);

  // Nothing unless the watched files changed since the last look and were rebuilt now.
  std::optional<ContentBuild> Poll(double realSeconds);
  // Rebuilds at once, changed or not.
  ContentBuild Build();

  // The faults of the last build (empty when it was sound, or before any).
  const std::vector<std::string>& faults() const { return faults_; }
  const WatchOptions& options() const { return options_; }

 private:
  using Stamp = std::pair<std::filesystem::file_time_type, std::uintmax_t>;
  std::map<std::filesystem::path, Stamp> Look() const;

  WatchOptions options_;
  std::map<std::filesystem::path, Stamp> seen_;
  double lastLook_ = -1;
  std::vector<std::string> faults_;
};

}  // namespace app::window
