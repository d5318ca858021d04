/*
 * Compares stamps of the content files with those of the last look and, on a difference, redraws
 * the changed pictures and rebuilds the packs. Poll drives it: Look takes the stamps, Rasterise
 * runs one child process at a time for the drawings, and Build runs the pack tool in this process.
 * Calls block until that work is finished. A drawing that fails stops Poll before the build, and
 * either way faults_ holds what the last attempt reported.
 */
#include "window/ContentWatcher.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/ChildSpawn.h"
#include "tools/LevelSourceCompiler.h"
#include "tools/PackTool.h"
#include "tools/PlainPng.h"

namespace app::window {

namespace fs = std::filesystem;

namespace {

// In the seconds that Poll is given.
constexpr double kLookEvery = 0.5;

// Empty lines are dropped, so the last entry that Build takes as its summary has text in it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// The files found at construction count as seen, so the first Poll rebuilds only if something
// changed since. Look reads options_, which therefore has to stay declared before seen_.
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
  note(options_.sources / "hero" / "hero.json");
  for (const char* folder : {"levels", "art", "hero/skins"}) {
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(options_.sources / folder, ec))
      if (entry.path().extension() == (std::string(folder) == "art" ? ".svg" : ".json")) note(entry.path());
  }
  return files;
}

// The sizes come from sprites.json; a file the tool cannot read leaves the drawings alone (the
// build that follows names its fault).
std::vector<std::string> ContentWatcher::Rasterise(const Stamps& before, const Stamps& now) const {
  const fs::path sprites = options_.sources / "sprites.json";
  // True for a new file or a different stamp, false for a deleted one, which leaves nothing to
  // rasterise.
  auto changed = [&](const fs::path& file) {
    auto a = before.find(file), b = now.find(file);
    return b != now.end() && (a == before.end() || a->second != b->second);
  };
  // Any drawing's size may have changed with the table, so all are redone.
  const bool all = changed(sprites);
  nlohmann::json table;
  try {
    std::ifstream in(sprites);
    table = nlohmann::json::parse(in);
  } catch (const std::exception&) {
    return {};
  }
  if (!table.is_object()) return {};
  std::vector<std::string> faults;
  std::error_code ec;
  fs::create_directories(options_.pictures, ec);
  for (const auto& [name, sprite] : table.items()) {
    const fs::path svg = options_.sources / "art" / (name + ".svg");
    if (!now.contains(svg) || !(all || changed(svg))) continue;
    if (!sprite.is_object() || !sprite.contains("width") || !sprite.contains("height") || !sprite["width"].is_number_unsigned() ||
        !sprite["height"].is_number_unsigned())
      continue;  // the tool says what is wrong with the sprite
    const std::string png = (options_.pictures / (name + ".png")).string(), source = svg.string();
    // A sprite's scale rasterises it at its scaled size, as the build does.
    // One out of the tool's range is left at 1: the build that follows names the fault.
    double scale = sprite.contains("scale") && sprite["scale"].is_number() ? sprite["scale"].get<double>() : 1.0;
    if (!(scale >= 0.1 && scale <= 10)) scale = 1.0;
    const auto pixels = [&, &entry = sprite](const char* key) {
      // The cap keeps the conversion to int in range.
      const int listed = static_cast<int>(std::min(entry[key].get<unsigned>(), 1000000u));
      return std::to_string(scale == 1.0 ? listed : tools::LevelSourceCompiler::ScaledPixels(listed, scale));
    };
    const std::string width = pixels("width"), height = pixels("height");
    const pid_t pid =
        SpawnChild({"rsvg-convert", "--width", width, "--height", height, "--format", "png", "--output", png, source}, "/dev/null", "");
    int status = 0;
    if (pid < 0) {
      faults.push_back(source + ": rsvg-convert cannot be run (librsvg2-bin; scripts/setup.sh installs it)");
      // The command would fail to start for the remaining drawings too, so one fault line stands
      // for them.
      break;
    }
    // A signal can interrupt the wait; without the retry, status would still be 0 and read as
    // success before the child had finished.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as failed too, and the other drawings are still tried.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      faults.push_back(source + ": rsvg-convert could not rasterise it");
      continue;
    }
    // As the build does after rasterising.
    if (std::string error; !tools::PlainPng::Rewrite(png, error)) faults.push_back(png + ": " + error);
  }
  return faults;
}

std::optional<ContentBuild> ContentWatcher::Poll(double realSeconds) {
  // The negative start value lets the first call look at once. After a look at 10.0, a call at
  // 10.3 returns here and one at 10.5 looks again.
  if (lastLook_ >= 0 && realSeconds - lastLook_ < kLookEvery) return std::nullopt;
  lastLook_ = realSeconds;
  auto now = Look();
  if (now == seen_) return std::nullopt;
  std::vector<std::string> drawings = Rasterise(seen_, now);
  // Replaced only after Rasterise has compared against the old stamps, and before the outcome is
  // known, so one edit is not reported again at each look.
  seen_ = std::move(now);
  if (!drawings.empty()) {
    // A drawing that did not rasterise would leave its old picture in the packs: build nothing.
    faults_ = drawings;
    return ContentBuild{false, drawings, drawings.front()};
  }
  return Build();
}

ContentBuild ContentWatcher::Build() {
  std::ostringstream out, err;
  const int status = tools::PackTool::Run({"build", "--sources", options_.sources.string(), "--pictures", options_.pictures.string(),
                                           "--table", options_.table.string(), "--out", options_.packsOut.string(), "--included-out",
                                           options_.includedOut.string()},
                                          out, err);
  ContentBuild build;
  build.sound = status == tools::PackTool::kOk;
  build.faults = Lines(err.str());
  // What a successful run wrote to the error stream is not treated as faults.
  if (build.sound) build.faults.clear();
  const std::vector<std::string> said = Lines(out.str());
  // The tool's last output line is preferred, then its first fault; the status is named only when
  // both streams were silent.
  build.summary = !said.empty() ? said.back() : !build.faults.empty() ? build.faults.front() : "tobin-pack build ended with status " + std::to_string(status);
  faults_ = build.faults;
  // A failed build that wrote no fault lines still leaves its summary here, so an empty faults()
  // never follows a failure.
  if (!build.sound && faults_.empty()) faults_.push_back(build.summary);
  return build;
}

}  // namespace app::window
