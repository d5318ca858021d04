/*
 * Detects edits by comparing snapshots of each watched file's write time and size, then runs the
 * pack tool in-process and turns its two text streams into a result. The constructor takes the
 * first snapshot, so files already there at start-up trigger nothing. Poll replaces the snapshot
 * and calls Build; Build itself leaves it alone, so a direct call does not stop the next Poll from
 * rebuilding.
 */
#include "app/window/ContentWatcher.h"

#include <sstream>

#include "tools/PackTool.h"

namespace app::window {

namespace fs = std::filesystem;

namespace {

constexpr double kLookEvery = 0.5;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

ContentWatcher::ContentWatcher(WatchOptions options) : options_(std::move(options)), seen_(Look()) {}

std::map<fs::path, ContentWatcher::Stamp> ContentWatcher::Look() const {
  std::map<fs::path, Stamp> files;
  auto note = [&files](const fs::path& file) {
    std::error_code ec;
    auto time = fs::last_write_time(file, ec);
    if (ec) return;  // gone: its absence is the change
    auto size = fs::file_size(file, ec);
    files[file] = {time, ec ? 0 : size};
  };
  note(options_.sources / "sprites.json");
  note(options_.table);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(options_.sources / "levels", ec))
    if (entry.path().extension() == ".json") note(entry.path());
  return files;
}

std::optional<ContentBuild> ContentWatcher::Poll(double realSeconds) {
  // The negative start value lets the first call look at once. After a look at 10.0, a call at
  // 10.3 returns here and one at 10.5 looks.
  if (lastLook_ >= 0 && realSeconds - lastLook_ < kLookEvery) return std::nullopt;
  lastLook_ = realSeconds;
  auto now = Look();
  if (now == seen_) return std::nullopt;
  // Stored before building, so a failed build is not repeated until a watched file changes again.
  seen_ = std::move(now);
  return Build();
}

ContentBuild ContentWatcher::Build() {
  std::ostringstream out, err;
  const int status = tools::PackTool::Run({"build", "--sources", options_.sources.string(), "--table", options_.table.string(), "--out",
                                           options_.packsOut.string(), "--included-out", options_.includedOut.string()},
                                          out, err);
  ContentBuild build;
  build.sound = status == tools::PackTool::kOk;
  build.faults = Lines(err.str());
  if (build.sound) build.faults.clear();
  const std::vector<std::string> said = Lines(out.str());
  build.summary = !said.empty() ? said.back() : !build.faults.empty() ? build.faults.front() : "tobin-pack build ended with status " + std::to_string(status);
  faults_ = build.faults;
  // A failed build that printed no error lines still leaves its summary here, so faults() is empty
  // only after a sound build or none.
  if (!build.sound && faults_.empty()) faults_.push_back(build.summary);
  return build;
}

}  // namespace app::window
