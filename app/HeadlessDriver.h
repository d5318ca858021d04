#pragma once
// The headless driver: runs the real app without a window, reads a script (one command a line) and
// prints one JSON object per line on standard output — channel raises, analytics events,
// preferences writes, debug-log lines, dumps and script errors. A stable automation interface.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct DriverOptions {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;
  std::optional<std::filesystem::path> deviceFile;
  std::optional<std::string> packServer;
  std::uint64_t seed = 1;
  double step = 1.0 / 30;
  std::string script = "-";  // a file, or "-" for standard input (flushed after each command)
};

// Parses `[--data-dir DIR] [--assets DIR] [--device FILE] [--pack-server URL] [--seed N] [--step S] [--script FILE|-]`.
// Returns an error text for a bad option.
std::optional<std::string> ParseDriverOptions(const std::vector<std::string>& args, DriverOptions& out);

// Exit status: 0 unless the app itself failed (it could not start).
int RunHeadless(const DriverOptions& options, std::istream& script, std::ostream& out, std::ostream& err);

}  // namespace app
