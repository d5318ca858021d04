// Files from outside that once hung or exhausted the start: a FIFO, a huge sparse file or /dev/zero
// in the place of a data-folder file, or named on the command line. Each run must end (no wait for
// a writer or a reader that never comes), without a crash, and where the file is read, with a line
// naming it and why it was refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "RunTobin.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

const fs::path kAssets = fs::path(TOBIN_BINARY_DIR) / "assets";

enum class Hostile { Fifo, Huge, DevZero };

const char* Name(Hostile h) { return h == Hostile::Fifo ? "a FIFO" : h == Hostile::Huge ? "a 3 GiB sparse file" : "/dev/zero"; }

void Plant(const fs::path& file, Hostile h) {
  fs::create_directories(file.parent_path());
  fs::remove(file);
  switch (h) {
    case Hostile::Fifo:
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
      break;
    case Hostile::Huge: {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0) << file;
      ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
      ::close(fd);
      break;
    }
    case Hostile::DevZero:
      fs::create_symlink("/dev/zero", file);
      break;
  }
}

// The log as the run left it; nothing when it is not a regular file (the planted FIFO stays one).
std::string Slurp(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Case {
  std::string file;  // in the data folder
  Hostile hostile;
  // What some output (standard error, standard output or the log) says; empty: no line is owed
  // (the file is only written, or the app does without it).
  std::string said;
};

}  // namespace

TEST(HostileFiles, DataFolderFilesThatAreNotFilesOrAreHugeNeitherHangNorExhaustTheStart) {
  const std::vector<Case> cases = {
      {"tobin.log", Hostile::Fifo, "is not a regular file"},
      {"bridge.jsonl", Hostile::Fifo, "bridge.jsonl"},
      {"notifications.json", Hostile::Fifo, "is a FIFO, not a regular file"},
      {"notifications.json", Hostile::Huge, "is 3221225472 bytes, over the limit of 16777216 bytes"},
      {"notifications.json", Hostile::DevZero, "is a character device, not a regular file"},
      {"tn_an_dl", Hostile::Fifo, ""},
      {"tn_an_dl", Hostile::Huge, ""},
      {"test-platform.json", Hostile::Fifo, "is a FIFO, not a regular file"},
      {"test-platform.json", Hostile::Huge, "is 3221225472 bytes, over the limit of 1048576 bytes"},
      {"test-platform.json", Hostile::DevZero, "is a character device, not a regular file"},
      {"prefs.sqlite.unsaved", Hostile::Fifo, "not a regular file"},
      {"prefs.sqlite.unsaved", Hostile::Huge, "larger than"},
  };
  testing_support::TempDir dir;
  const fs::path script = dir.path() / "script";
  std::ofstream(script) << "wait 1\n";
  std::vector<std::future<ProgramRun>> runs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const fs::path data = dir.path() / ("data" + std::to_string(i));
    Plant(data / cases[i].file, cases[i].hostile);
    runs.push_back(std::async(std::launch::async, [=] {
      return testing_support::RunTobin({"headless", "--data-dir", data.string(), "--assets", kAssets.string(), "--script",
                                        script.string()},
                                       std::chrono::seconds(90));
    }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.file + " as " + Name(c.hostile));
    ProgramRun r = runs[i].get();
    ASSERT_NE(r.status, -1) << "the run did not end";
    EXPECT_LT(r.status, 128) << "killed by a signal: " << r.err;
    EXPECT_NE(r.status, 2) << r.err;
    const std::string log = Slurp(dir.path() / ("data" + std::to_string(i)) / "tobin.log");
    if (!c.said.empty()) {
      const bool said = r.err.find(c.said) != std::string::npos || r.out.find(c.said) != std::string::npos ||
                        log.find(c.said) != std::string::npos;
      EXPECT_TRUE(said) << "expected '" << c.said << "'\nstderr:\n" << r.err.substr(0, 4000) << "\nlog:\n" << log.substr(0, 4000);
    }
  }
}

TEST(HostileFiles, CommandLineFilesThatAreNotFilesAreRefusedNamingThem) {
  testing_support::TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  Plant(fifo, Hostile::Fifo);
  const fs::path script = dir.path() / "script";
  std::ofstream(script) << "wait 0\n";
  // An assets folder whose SDK settings file is /dev/zero, everything else as built.
  const fs::path assets = dir.path() / "assets";
  fs::create_directories(assets);
  for (const auto& entry : fs::directory_iterator(kAssets))
    if (entry.path().filename() != "TandemSettings.json") fs::create_symlink(entry.path(), assets / entry.path().filename());
  Plant(assets / "TandemSettings.json", Hostile::DevZero);
  const std::string data = (dir.path() / "data").string();
  struct Row {
    std::string program;
    std::vector<std::string> args;
    std::string said;
  } rows[] = {
      {"tobin", {"headless", "--data-dir", data, "--assets", kAssets.string(), "--script", "/dev/zero"}, "'/dev/zero' is a character device"},
      {"tobin", {"headless", "--data-dir", data, "--assets", kAssets.string(), "--script", fifo.string()}, "is a FIFO, not a regular file"},
      {"tobin", {"headless", "--data-dir", data, "--assets", kAssets.string(), "--device", "/dev/zero", "--script", script.string()},
       "/dev/zero: is a character device, not a regular file"},
      {"tobin", {"headless", "--data-dir", data, "--assets", assets.string(), "--script", script.string()},
       "TandemSettings.json: is a character device, not a regular file"},
      {"tobin-pack", {"validate", "--table", "/dev/zero", "--packs", dir.path().string()}, "/dev/zero"},
      {"tobin-pack", {"validate", "--table", fifo.string(), "--packs", dir.path().string()}, "is a FIFO, not a regular file"},
  };
  for (const Row& row : rows) {
    std::string shown = row.program;
    for (const auto& a : row.args) shown += " " + a;
    SCOPED_TRACE(shown);
    ProgramRun r = testing_support::RunProgram(row.program, row.args, std::chrono::seconds(60));
    ASSERT_NE(r.status, -1) << "the run did not end";
    EXPECT_TRUE(r.status == 1 || r.status == 2) << r.status << ": " << r.err;
    EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_LT(r.err.size(), 4000u) << "a refusal is a line or two";
  }
}
