#include "tools/PackServer.h"

#include <ext/stdio_filebuf.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The server runs in a child process, so a real signal stops it exactly as in `tobin packserver`.
class PackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    packs_ = tmp_.path() / "packs";
    fs::create_directories(packs_);
    pack_ = std::string("PACK\0\1\2 bytes of a pack", 24);
    std::ofstream(packs_ / "pack-02", std::ios::binary) << pack_;
    std::ofstream(packs_ / ".hidden", std::ios::binary) << "secret";
    std::ofstream(tmp_.path() / "outside", std::ios::binary) << "outside";
    fs::create_symlink(tmp_.path() / "outside", packs_ / "link");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (log_) fclose(log_);
  }

  // Starts the server on a free port and reads the port from its first line.
  void Start() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      close(fds[0]);
      __gnu_cxx::stdio_filebuf<char> buf(fds[1], std::ios::out);
      std::ostream log(&buf);
      _exit(tools::RunPackServer(packs_, 0, log));
    }
    close(fds[1]);
    log_ = fdopen(fds[0], "r");
    std::string first = ReadLine();
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    port_ = std::stoi(first.substr(prefix.size()));
    ASSERT_EQ(first, prefix + std::to_string(port_) + "/");
  }
  std::string ReadLine() {
    char line[1024];
    if (!fgets(line, sizeof line, log_)) return {};
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Exit status after the signal, and the lines it logged meanwhile.
  int StopWith(int sig, std::vector<std::string>& lines) {
    kill(pid_, sig);
    for (std::string l = ReadLine(); !l.empty(); l = ReadLine()) lines.push_back(l);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  testing_support::TempDir tmp_;
  fs::path packs_;
  std::string pack_;
  pid_t pid_ = -1;
  int port_ = 0;
  FILE* log_ = nullptr;
};

TEST_F(PackServerTest, ServesPacksByPlatformPathAndNothingElse) {
  Start();
  httplib::Client client("127.0.0.1", port_);
  for (const char* platform : {"android", "ios", "windows"}) {
    SCOPED_TRACE(platform);
    auto res = client.Get((std::string("/34/") + platform + "/pack-02").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, pack_);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(pack_.size()));
  }
  const char* refused[] = {"/34/android/pack-99",   "/34/android/../x",  "/34/android/..%2Fpack-02", "/35/android/pack-02",
                           "/34/linux/pack-02",     "/34/android/.hidden", "/34/android/link",        "/34/android/pack-02/x",
                           "/pack-02",              "/34/android/"};
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body.find("secret"), std::string::npos);
    EXPECT_EQ(res->body.find("outside"), std::string::npos);
  }
  std::vector<std::string> lines;
  EXPECT_EQ(StopWith(SIGTERM, lines), 0);
  ASSERT_EQ(lines.size(), 3 + std::size(refused) + 1);  // one per request, then "stopped"
  EXPECT_NE(lines[0].find("GET /34/android/pack-02 200"), std::string::npos) << lines[0];
  EXPECT_NE(lines[3].find("GET /34/android/pack-99 404"), std::string::npos) << lines[3];
  EXPECT_EQ(lines.back(), "stopped");
}

TEST_F(PackServerTest, StopsCleanlyOnInterruptAsOnTerminate) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    Start();
    std::vector<std::string> lines;
    EXPECT_EQ(StopWith(sig, lines), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"stopped"});
    fclose(log_);
    log_ = nullptr;
  }
}

}  // namespace

namespace {

TEST_F(PackServerTest, APortAlreadyServedIsRefusedNotShared) {
  Start();
  std::ostringstream log;
  EXPECT_EQ(tools::RunPackServer(packs_, port_, log), 1);
  EXPECT_NE(log.str().find("cannot listen on 127.0.0.1:" + std::to_string(port_)), std::string::npos) << log.str();
  std::vector<std::string> lines;
  EXPECT_EQ(StopWith(SIGTERM, lines), 0);
}

}  // namespace
