/*
 * Plays the players of an economy curve and gathers their snapshots into one table.
 * RunEconomyCurve makes the folder, starts a pack server child when no server was given and reads
 * its address from its log, then plays one player through PlayOne or several through PlayMany.
 * Both ways the results travel as printed lines that SnapshotsIn parses back. The folder object is
 * declared before the server object, so on return the server, which logs into that folder, is
 * stopped before a temporary folder is removed.
 */
#include "app/EconomyCurve.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/ChildSpawn.h"
#include "app/EconomyTable.h"
#include "app/OptionParser.h"
#include "engine/base/FileBytes.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// A file that gives no bytes reads as empty text, which callers take as nothing written yet or no
// reason known.
std::string ReadFile(const fs::path& file) { return engine::ReadFileBytes(file).value_or(""); }

// Lines ParseSnapshot refuses are skipped, so a player's output may hold other text, such as the
// table a one-player run prints after its snapshots.
std::vector<EconomySnapshot> SnapshotsIn(const std::string& text) {
  std::vector<EconomySnapshot> snapshots;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (auto s = ParseSnapshot(line)) snapshots.push_back(*s);
  return snapshots;
}

// The last line that is not empty, used as the reason a failed child gave; empty when the child
// wrote nothing.
std::string LastLine(const std::string& text) {
  std::string last;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) last = line;
  return last;
}

// This program with `args`, its standard input empty and its outputs in two files; -1 when it
// could not be started.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& outFile, const fs::path& errFile) {
  // The link resolves to a full path, so SpawnChild does no PATH lookup and the child is this same
  // binary.
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  return SpawnChild(std::move(words), outFile.string(), errFile.string());
}

// Seconds passed since `since`, to one decimal: 12.34 becomes 123.4, rounds to 123 and gives 12.3.
// The steady clock keeps changes of the system time out of it.
std::string Seconds(std::chrono::steady_clock::time_point since) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  return OptionParser::Format(std::round(seconds * 10) / 10);
}

// Takes the raw status from waitpid, which only the W macros can decode: a return of 1 gives "exit
// status 1", a kill by SIGTERM "signal 15".
std::string ExitText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// The folder the players' data folders go in: --data-dir (new or empty) or a temporary one that
// is removed with this object.
class PlayersFolder {
 public:
  // Returns the error text, or nothing on success. With a given folder `temporary_` stays false,
  // so the destructor leaves the user's data in place.
  std::optional<std::string> Make(const std::optional<fs::path>& given) {
    std::error_code ec;
    if (given) {
      path_ = *given;
      if (fs::exists(path_, ec) && (!fs::is_directory(path_, ec) || !fs::is_empty(path_, ec)))
        return "--data-dir: " + path_.string() + " is not a new or empty folder; the economy curve plays fresh players";
      fs::create_directories(path_, ec);
      if (ec) return "--data-dir: cannot make " + path_.string() + ": " + ec.message();
      return std::nullopt;
    }
    // mkdtemp writes the final name over the X's, so the pattern is a writable string and
    // afterwards holds the real path.
    std::string pattern = (fs::temp_directory_path(ec) / "tobin-economy-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return "cannot make a temporary folder in " + fs::temp_directory_path(ec).string();
    path_ = pattern;
    temporary_ = true;
    return std::nullopt;
  }
  ~PlayersFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (temporary_) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool temporary_ = false;
};

// A `tobin packserver` child on a free port serving the built packs, stopped with this object.
class OwnPackServer {
 public:
  // Port 0 lets the system pick a free port, so the address is known only once the child has
  // written it to its log; this polls the log every 10 ms until then.
  std::optional<std::string> Start(const fs::path& folder) {
    const fs::path log = folder / "packserver.log";
    pid_ = Spawn({"packserver", "--port", "0", "--packs", (fs::path(TOBIN_BINARY_DIR) / "packs").string()}, log, folder / "packserver.err");
    if (pid_ < 0) return "cannot start the pack server";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string text = ReadFile(log);
      const std::string mark = "listening on ";
      // The newline is required too, since the log may be read while the line is half written. For
      // "listening on abc" and a newline, `at` is 0, the mark is 13 long and the newline is at 16,
      // so 3 characters are taken.
      if (auto at = text.find(mark); at != std::string::npos && text.find('\n', at) != std::string::npos) {
        url_ = text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
        return std::nullopt;
      }
      int status = 0;
      // WNOHANG makes this a check that does not block. Once the child is reaped its pid may be
      // reused, so it is cleared to keep the destructor from signalling it.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "the pack server stopped (" + ExitText(status) + "): " + LastLine(ReadFile(folder / "packserver.err"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // `pid_` is still set here, so the destructor stops the silent child.
    return "the pack server did not start listening within 20 s";
  }
  ~OwnPackServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  pid_t pid() const { return pid_; }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

// With seed 5 and 20 players the seeds read "5 to 24", matching the seed + index that PlayMany
// hands out.
std::string Header(const AutoplayOptions& o) {
  std::ostringstream h;
  h << "economy curve: " << o.players << " player" << (o.players == 1 ? "" : "s") << " (seed " << o.app.seed;
  if (o.players > 1) h << " to " << o.app.seed + static_cast<std::uint64_t>(o.players - 1);
  h << "), " << OptionParser::Format(o.wrongAnswerRate * 100) << "% wrong answers, " << o.levels << " levels";
  return h.str();
}

// One player in this process, on o.app.dataDir.
int PlayOne(const AutoplayOptions& o, std::vector<EconomySnapshot>& snapshots, std::ostream& out, std::ostream& err) {
  // The output is caught in a string so that it can be both passed on to `out` and parsed for
  // snapshots.
  std::ostringstream lines;
  const auto began = std::chrono::steady_clock::now();
  int status = RunAutoplay(o, lines, err);
  out << lines.str();
  snapshots = SnapshotsIn(lines.str());
  if (status == 0)
    err << "player 1 of 1 (seed " << o.app.seed << ") passed " << o.levels << " levels in " << Seconds(began) << " s\n";
  return status;
}

// What PlayMany remembers of a running child. `folder` is also the stem of the child's .out and
// .err file names.
struct Player {
  std::uint64_t seed = 0;
  fs::path folder;
  std::chrono::steady_clock::time_point began;
};

// "--players 1" makes the child play in its own process instead of starting children again, and
// the shared server's address keeps it from starting a server of its own.
std::vector<std::string> ChildArgs(const AutoplayOptions& o, const Player& p, const std::string& packServer) {
  std::vector<std::string> args{"autoplay", "--economy", "--players", "1", "--seed", std::to_string(p.seed), "--wrong",
                                OptionParser::Format(o.wrongAnswerRate), "--levels", std::to_string(o.levels), "--data-dir",
                                p.folder.string(), "--pack-server", packServer};
  if (!o.app.assetsDir.empty()) args.insert(args.end(), {"--assets", o.app.assetsDir.string()});
  if (o.app.collector) args.insert(args.end(), {"--collector", *o.app.collector});
  return args;
}

// The players as child processes, at most `jobs` at once. Stops starting new ones after a failure.
bool PlayMany(const AutoplayOptions& o, const fs::path& root, const std::string& packServer, pid_t serverPid,
              std::vector<std::vector<EconomySnapshot>>& results, std::ostream& err) {
  // hardware_concurrency may return 0 when the count is unknown; without the 1 no player would be
  // started.
  int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::map<pid_t, Player> running;
  int next = 0, done = 0;
  bool failed = false;
  // After a failure the first condition ends the starting, while the second keeps the loop reaping
  // the children still running.
  while ((next < o.players && !failed) || !running.empty()) {
    // Fills the free slots: with 20 players and 8 jobs, 8 start at once and then one more as each
    // of them ends.
    while (next < o.players && !failed && static_cast<int>(running.size()) < jobs) {
      Player p{o.app.seed + static_cast<std::uint64_t>(next), {}, std::chrono::steady_clock::now()};
      p.folder = root / ("player-" + std::to_string(p.seed));
      ++next;
      pid_t pid = Spawn(ChildArgs(o, p, packServer), p.folder.string() + ".out", p.folder.string() + ".err");
      if (pid < 0) {
        err << "tobin autoplay: cannot start the player of seed " << p.seed << "\n";
        failed = true;
        break;
      }
      running.emplace(pid, std::move(p));
    }
    if (running.empty()) break;
    int status = 0;
    // Waits for whichever child ends first, which can also be the pack server, hence the check
    // against `serverPid` below. That is -1 when this run started no server, and no pid reaching
    // the check equals it.
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) break;
    if (pid == serverPid) {
      err << "tobin autoplay: the pack server stopped (" << ExitText(status) << ")\n";
      failed = true;
      continue;
    }
    auto found = running.find(pid);
    if (found == running.end()) continue;
    Player p = std::move(found->second);
    running.erase(found);
    std::vector<EconomySnapshot> snapshots = SnapshotsIn(ReadFile(p.folder.string() + ".out"));
    // A clean exit without a single snapshot counts as a failure too, since that player would be
    // missing from the table.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || snapshots.empty()) {
      std::string why = LastLine(ReadFile(p.folder.string() + ".err"));
      err << "tobin autoplay: the player of seed " << p.seed << " failed (" << ExitText(status) << ")"
          << (why.empty() ? "" : ": " + why) << "\n";
      failed = true;
      continue;
    }
    ++done;
    err << "player " << done << " of " << o.players << " (seed " << p.seed << ") passed " << o.levels << " levels in "
        << Seconds(p.began) << " s\n";
    // Results come in the order of finishing, not of seeds; the table sorts its values, so the
    // order does not matter.
    results.push_back(std::move(snapshots));
  }
  return !failed;
}

}  // namespace

int RunEconomyCurve(const AutoplayOptions& options, std::ostream& out, std::ostream& err) {
  AutoplayOptions o = options;
  PlayersFolder folder;
  std::optional<fs::path> given;
  if (!o.app.dataDir.empty()) given = o.app.dataDir;
  if (auto refused = folder.Make(given)) {
    err << "tobin autoplay: " << *refused << "\n";
    return 1;
  }
  OwnPackServer server;
  if (!o.app.packServer) {
    if (auto failed = server.Start(folder.path())) {
      err << "tobin autoplay: " << *failed << "\n";
      return 1;
    }
    o.app.packServer = server.url();
  }
  std::vector<std::vector<EconomySnapshot>> results;
  bool ok = true;
  if (o.players == 1) {
    o.app.dataDir = folder.path();
    std::vector<EconomySnapshot> snapshots;
    ok = PlayOne(o, snapshots, out, err) == 0 && !snapshots.empty();
    results.push_back(std::move(snapshots));
  } else {
    ok = PlayMany(o, folder.path(), *o.app.packServer, server.pid(), results, err);
  }
  if (!ok) return 1;
  // Reached only when no player failed, so the percentiles are not drawn from a partial set.
  out << EconomyTable(results, EconomyMilestones(o.levels), Header(o));
  return 0;
}

}  // namespace app
