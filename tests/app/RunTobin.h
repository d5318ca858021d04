#pragma once
// Runs the built `tobin` program as a person would (no shell, standard input empty) and collects
// its exit status and both output streams. The wait is bounded: a run that outlives the limit is
// killed and reported with status -1.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ChildSpawn.h"
#include "support/TempDir.h"

namespace testing_support {

struct ProgramRun {
  int status = -1;
  std::string out, err;
  std::size_t ErrLines() const { return static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n')); }
};

// `program` is a file name in the build folder ("tobin", "tobin-pack").
inline ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& args,
                             std::chrono::seconds limit = std::chrono::seconds(120)) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string program = (fs::path(TOBIN_BINARY_DIR) / name).string();
  const std::string outFile = (dir.path() / "out").string(), errFile = (dir.path() / "err").string();
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  ProgramRun run;
  const pid_t pid = app::SpawnChild(std::move(words), outFile, errFile);
  if (pid < 0) {
    run.err = "cannot start " + program;
    return run;
  }
  int status = 0;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!timedOut) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto read = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  run.out = read(outFile);
  run.err = read(errFile);
  return run;
}

inline ProgramRun RunTobin(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(120)) {
  return RunProgram("tobin", args, limit);
}

}  // namespace testing_support
