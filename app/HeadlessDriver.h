#pragma once
// The headless driver: runs the real app without a window, reads a script (one command a line) and
// prints one JSON object per line on standard output — channel raises, analytics events,
// preferences writes, debug-log lines, dumps and script errors. A stable automation interface.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/OptionParser.h"

namespace app {

// The frame step's bounds: small enough for smooth tweens, large enough that `wait 1` ends soon.
inline constexpr double kMinStep = 0.001;
inline constexpr double kMaxStep = 1;
// A driver script is read only as a regular file of at most this size (standard input is `-`).
inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;

struct DriverOptions {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;
  std::optional<std::filesystem::path> deviceFile;
  std::optional<std::string> packServer;
  std::optional<std::string> collector;
  std::uint64_t seed = 1;
  bool development = false;  // a development build: the SDK's development key, the debug buttons
  double step = 1.0 / 30;
  std::string script = "-";  // a file, or "-" for standard input (flushed after each command)
};

// The command line of `tobin headless`: `[--data-dir DIR] [--assets DIR] [--device FILE]
// [--pack-server URL] [--collector URL] [--seed N] [--development] [--step SECONDS] [--script FILE|-]`, filling `out`.
OptionParser DriverCommandLine(DriverOptions& out);

// Exit status: 0 unless the app itself failed (it could not start).
int RunHeadless(const DriverOptions& options, std::istream& script, std::ostream& out, std::ostream& err);

}  // namespace app
