#pragma once
// The options of `tobin play`, the window, and their command line:
//   tobin play [--data-dir DIR] [--assets DIR] [--device FILE] [--pack-server URL] [--seed N]
//              [--step SECONDS] [--frames N] [--record FILE] [--script FILE] [--watch]
//              [--sources DIR] [--scale F] [--mute] [--redraw]
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/OptionParser.h"
#include "platform/Journal.h"

namespace engine {
class Runtime;
}

namespace app::window {

struct PlayOptions {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;
  std::optional<std::filesystem::path> deviceFile;
  std::optional<std::string> packServer;
  // The app's random numbers (the A/B tests' draw among them); none: one from the operating system
  // for each session, so each fresh install of the window gets its own A/B number.
  std::optional<std::uint64_t> seed;
  double step = 1.0 / 30;   // the headless driver's, so a recording replays with its defaults
  std::string stepText;     // as typed, for the replay line of a recording; empty: the default
  std::optional<long> frames;  // quit after this many presented frames
  std::optional<std::filesystem::path> record;
  std::optional<std::filesystem::path> script;  // drive the window instead of the mouse
  bool watch = false;
  std::optional<std::filesystem::path> sources;  // of --watch; default: the source tree's story/
  std::optional<double> scale;  // window pixels per phone pixel; default: what fits the display
  bool mute = false;
  bool redraw = false;  // draw every frame, even one that looks like the frame on screen

  // Where --watch reads and writes: the pack table, the packs folder the pack server hosts and the
  // rasterised drawings (default: the source tree's assets/game.json, the build's packs/ and
  // pictures/); the built-in packs go to the assets folder.
  std::optional<std::filesystem::path> watchTable, watchPacks, watchPictures;

  // For tests: called once the engine runtime exists, before the SDK starts (as the driver's hook);
  // and every line of the platform stand-ins, after the window's own use of them.
  std::function<void(engine::Runtime&)> onRuntimeStarted;
  platform::Journal::Sink journal;
};

OptionParser PlayCommandLine(PlayOptions& out);

}  // namespace app::window
