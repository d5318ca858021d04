#pragma once
// ContentWatcher: `tobin play --watch` — notices an edited content source (the sources folder's
// sprites.json, levels/*.json, art/*.svg, hero/hero.json and hero/skins/*.json, and the pack table)
// and rebuilds the packs as the build does: each drawing that changed (all of them when sprites.json
// did) is rasterised again by rsvg-convert at its sprite's size into the pictures folder and written
// plain (tools/PlainPng.h), then the content tool builds the packs into the packs folder the pack
// server hosts and the app's built-in files. The hero's rig, motions and shoes travel in the packs'
// scenes and change with the level's reload; the parts a skin dresses come from the skins' models
// file, which the game reads when it starts, so those edits show from the next start (their faults
// show at once). A build with faults writes nothing (the tool's rule) and leaves its fault lines
// here for the window to show until a later build is sound. Looks at the files twice a second at
// most, on the main thread; a build runs there too (the tool's registries are the game's).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app::window {

struct WatchOptions {
  std::filesystem::path sources;      // DIR/sprites.json, DIR/levels/*.json, DIR/art/*.svg, DIR/hero/
  std::filesystem::path pictures;     // the rasterised drawings, DIR/<sprite>.png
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
  using Stamps = std::map<std::filesystem::path, Stamp>;
  Stamps Look() const;
  // Rasterises the drawings that changed between `before` and `now`; fault lines for those that fail.
  std::vector<std::string> Rasterise(const Stamps& before, const Stamps& now) const;

  WatchOptions options_;
  Stamps seen_;
  double lastLook_ = -1;
  std::vector<std::string> faults_;
};

}  // namespace app::window
