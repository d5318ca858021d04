/*
 * Runs the pack server in a child process and checks over real connections what it serves, how it
 * treats ranges and slow clients, what it logs and how it stops. The fixture lays out a folder
 * with one 24-byte pack and some files that must not be served. Start has to come before any
 * request, because it forks the server on port 0 and learns the real port from the first log line.
 * Log lines come through a pipe into LineReader; StopWith signals the child, drains that pipe and
 * reaps it, and the tests then compare the lines. TobinProcess does the same for the `tobin`
 * executable, with standard output and error kept apart.
 */
#include "tools/PackServer.h"

#include <ext/stdio_filebuf.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/SlowClients.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::SilentClients;
using testing_support::Tricklers;
using testing_support::WaitUntil;

// Status 0 marks a reply that could not be taken apart. Header names are matched with their exact
// case, and an absent header reads as "", which lets a test expect "" for a header that must not
// be there.
struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// A reply read to the server's close, taken apart.
Reply Parse(const std::string& raw) {
  Reply r;
  const size_t headEnd = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return r;
  // "HTTP/1.1 " is 9 characters long, so the status is at 9 to 11: "HTTP/1.1 206 ..." gives 206.
  r.status = std::stoi(raw.substr(9, 3));
  // Starts behind the status line. headEnd is where the last header's own line end begins, so the
  // find below always succeeds, and after the last header `at` is headEnd + 2, which ends the
  // loop. A head without headers skips it altogether.
  for (size_t at = raw.find("\r\n") + 2; at < headEnd;) {
    const size_t end = raw.find("\r\n", at);
    const std::string line = raw.substr(at, end - at);
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) r.headers[line.substr(0, colon)] = line.substr(colon + 2);
    at = end + 2;
  }
  r.body = raw.substr(headEnd + 4);
  return r;
}

// Each line in extraHeaders must bring its own "\r\n", because the blank line that ends the head
// is appended straight after it. Passing raw text allows headers a client library might not send,
// such as two Range lines.
Reply Get(int port, const std::string& path, const std::string& extraHeaders = "") {
  const std::string head = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
  return Parse(testing_support::Exchange(port, head));
}

// Lines from a pipe, each waited for at most `limit`, so a server that never writes (or never
// stops) fails the test instead of hanging it.
class LineReader {
 public:
  // Owns the descriptor and closes it, hence no copies: two readers would close the same number
  // twice. -1 means there is nothing to read.
  explicit LineReader(int fd = -1) : fd_(fd) {}
  ~LineReader() { Close(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  // Leftover bytes go with the old descriptor, so the lines of a second server never follow on
  // from those of the first.
  void Reset(int fd) {
    Close();
    fd_ = fd;
    buffered_.clear();
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // The next line without its end, or empty at the end of the output or when `limit` passed.
  std::string Next(std::chrono::milliseconds limit = 20s) {
    // The deadline is fixed once for the whole line, so output that arrives in small pieces cannot
    // stretch the wait beyond `limit`.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // The buffer is looked at before the pipe: one read may bring "a\nb\n", and then the next
      // call returns "b" without polling.
      const size_t end = buffered_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      // The time left is tested before poll sees it, since poll takes a negative timeout as "wait
      // for ever".
      if (fd_ < 0 || left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof buf);
      // A last piece without '\n' is dropped here. A blank line in the output also comes back as
      // empty, so a caller looping until empty stops at it.
      if (n <= 0) return {};
      buffered_.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buffered_;
};

int Containing(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

const fs::path kTobin = fs::path(TOBIN_BINARY_DIR) / "tobin";

// `tobin ARGS...` as a person starts it, standard output and error on pipes.
class TobinProcess {
 public:
  explicit TobinProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all{"tobin"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once `all` is complete, because a growing vector moves its
    // strings. execv wants writable char pointers and a null at the end.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    // Empties the stdio buffers before the fork, so the child does not start with a copy of output
    // the parent has yet to write.
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      // After the dup2 calls the child needs only descriptors 1 and 2. With these copies closed,
      // its exit closes the write ends and the parent sees the end of the output.
      for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
      execv(kTobin.c_str(), argv.data());
      // Reached only when execv fails; WaitExit then reports 127, which no test here expects.
      _exit(127);
    }
    // While the parent kept its write ends open, its own reads could never reach the end of the
    // output.
    close(out[1]);
    close(err[1]);
    out_.Reset(out[0]);
    err_ = err[0];
  }
  // Kills a process that a failed assertion left running. WaitExit sets pid_ to -1 after reaping,
  // so no signal goes to a number that may belong to another process by then.
  ~TobinProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }
  pid_t pid() const { return pid_; }
  std::string ReadOutLine() { return out_.Next(); }
  // After the exit: everything it wrote to standard error.
  std::string Errors() {
    // Reads until the pipe closes and has no time limit, which is why the process must have exited
    // first.
    std::string all;
    char buf[4096];
    for (ssize_t n; err_ >= 0 && (n = read(err_, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    return all;
  }
  // The exit status once it has exited, within `limit`; -1 when it is still running then.
  int WaitExit(std::chrono::milliseconds limit) {
    int status = 0;
    const bool exited = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!exited) return -1;
    pid_ = -1;
    // A death by signal is given as 128 plus its number, as shells do: SIGKILL, 9, reads as 137
    // and cannot pass for a normal exit with 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  LineReader out_;
  int err_ = -1;
};

// The server runs in a child process, so a real signal stops it exactly as in `tobin packserver`.
class PackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    packs_ = tmp_.path() / "packs";
    fs::create_directories(packs_);
    // The explicit length keeps the NUL after "PACK" from ending the string. 24 is 4 letters, 3
    // control bytes, the 16 characters of " bytes of a pack" and the literal's own closing NUL, so
    // the last index is 23.
    pack_ = std::string("PACK\0\1\2 bytes of a pack", 24);
    std::ofstream(packs_ / "pack-02", std::ios::binary) << pack_;
    // These must stay out of reach: a dot file inside the folder, and a symbolic link that leads
    // out of it. Their contents are words the tests can search for in a refusal.
    std::ofstream(packs_ / ".hidden", std::ios::binary) << "secret";
    std::ofstream(tmp_.path() / "outside", std::ios::binary) << "outside";
    fs::create_symlink(tmp_.path() / "outside", packs_ / "link");
  }
  void TearDown() override {
    // Only a server that StopWith has not reaped is still here, for example after a failed ASSERT.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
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
      // _exit hands the server's result over as exit status and skips the exit handlers the child
      // inherited from the test program.
      _exit(tools::RunPackServer(packs_, 0, log));
    }
    // Without this the log pipe would never end, and StopWith would sit out the reader's time
    // limit after the last line.
    close(fds[1]);
    log_.Reset(fds[0]);
    std::string first = ReadLine();
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    port_ = std::stoi(first.substr(prefix.size()));
    // stoi stops at the first character that is no digit, so the line is rebuilt from the number
    // and compared whole; anything but "/" behind the port fails.
    ASSERT_EQ(first, prefix + std::to_string(port_) + "/");
  }
  std::string ReadLine() { return log_.Next(); }
  // Exit status after the signal, and the lines it logged meanwhile; -1 when it does not exit.
  int StopWith(int sig, std::vector<std::string>& lines) {
    kill(pid_, sig);
    // The log is drained before the wait, so a server with much to say cannot block on a full pipe
    // and miss its exit. The loop ends when the child closes the pipe or when no line comes in
    // time.
    for (std::string l = ReadLine(); !l.empty(); l = ReadLine()) lines.push_back(l);
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 20s)) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  testing_support::TempDir tmp_;
  fs::path packs_;
  std::string pack_;
  pid_t pid_ = -1;
  int port_ = 0;
  LineReader log_;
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
  // Unknown pack, "../" plain and with an encoded slash, another leading number, unknown platform,
  // dot file, symbolic link, a path below a pack, no prefix at all, and the bare folder.
  const char* refused[] = {"/34/android/pack-99",   "/34/android/../x",  "/34/android/..%2Fpack-02", "/35/android/pack-02",
                           "/34/linux/pack-02",     "/34/android/.hidden", "/34/android/link",        "/34/android/pack-02/x",
                           "/pack-02",              "/34/android/"};
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain");
    EXPECT_TRUE(!res->body.empty() && res->body.size() < 40) << res->body;
    EXPECT_EQ(res->body.find("secret"), std::string::npos);
    EXPECT_EQ(res->body.find("outside"), std::string::npos);
  }
  std::vector<std::string> lines;
  EXPECT_EQ(StopWith(SIGTERM, lines), 0);
  // 3 platforms, 10 refused paths and "stopped" make 14 lines.
  ASSERT_EQ(lines.size(), 3 + std::size(refused) + 1);  // one per request, then "stopped"
  // A request is logged once answered, each on its own connection: in the order they end.
  for (const char* platform : {"android", "ios", "windows"})
    EXPECT_EQ(Containing(lines, std::string("GET /34/") + platform + "/pack-02 200 24"), 1) << platform;
  EXPECT_EQ(Containing(lines, "GET /34/android/pack-99 404"), 1);
  EXPECT_EQ(Containing(lines, " 404 "), static_cast<int>(std::size(refused)));
  EXPECT_EQ(lines.back(), "stopped");
}

TEST_F(PackServerTest, StopsCleanlyOnInterruptAsOnTerminate) {
  // Both rounds use one fixture: StopWith leaves pid_ at -1 and Start hands log_ a new pipe, so
  // the second server starts afresh.
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    Start();
    std::vector<std::string> lines;
    EXPECT_EQ(StopWith(sig, lines), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"stopped"});
    log_.Close();
  }
}

}  // namespace

namespace {

TEST_F(PackServerTest, APortAlreadyServedIsRefusedNotShared) {
  Start();
  std::ostringstream log, errors;
  // Called in the test process itself, with no signal to end it, so a second server that managed
  // to listen would keep this call from returning. The empty log shows it never announced an
  // address.
  EXPECT_EQ(tools::RunPackServer(packs_, port_, log, errors), 1);
  EXPECT_NE(errors.str().find("cannot listen on 127.0.0.1:" + std::to_string(port_)), std::string::npos) << errors.str();
  EXPECT_EQ(log.str(), "");
  std::vector<std::string> lines;
  EXPECT_EQ(StopWith(SIGTERM, lines), 0);
}

}  // namespace

namespace {

TEST_F(PackServerTest, APacksFolderThatIsMissingOrNoFolderIsRefusedAtStart) {
  struct Case {
    fs::path packs;
    std::string fault;
  };
  const Case cases[] = {{tmp_.path() / "no-such-folder", "does not exist"}, {packs_ / "pack-02", "is not a folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packs);
    TobinProcess tobin({"packserver", "--port", "0", "--packs", c.packs.string()});
    ASSERT_GT(tobin.pid(), 0);
    // The exit has to be certain before Errors is called, since that reads until the process
    // closes its end.
    ASSERT_EQ(tobin.WaitExit(20s), 1);
    EXPECT_EQ(tobin.ReadOutLine(), "");
    const std::string errors = tobin.Errors();
    EXPECT_NE(errors.find(c.packs.string()), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.fault), std::string::npos) << errors;
  }
}

TEST_F(PackServerTest, SlowAndSilentClientsDoNotHoldUpANormalRequest) {
  Start();
  std::vector<std::string> lines;
  {
    SilentClients silent(port_, 100);
    ASSERT_TRUE(silent.AllConnected());
    Tricklers tricklers(port_, 16, 1s);  // one header line a second, never the end of the head
    // Waits until each trickler has sent a line, so the normal request below arrives when the slow
    // ones are already under way.
    ASSERT_TRUE(WaitUntil([&] { return tricklers.AllSent(1); }, 20s));

    const Reply r = Get(port_, "/34/android/pack-02");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, pack_);
    // Answered while every slow client was still connected and sending: it waited for none of them
    // to be given up.
    EXPECT_EQ(tricklers.CutOff(), 0);
    EXPECT_GT(tricklers.all().front()->linesSent(), 0);

    // Stopped inside the block, while the slow clients are still connected; they are destroyed
    // only after the server is gone.
    EXPECT_EQ(StopWith(SIGTERM, lines), 0);
  }
  // The slow clients never finished a request, so they leave no line in the log.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("GET /34/android/pack-02 200 24"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "stopped");
}

TEST_F(PackServerTest, TerminateStopsTheRealServerAtOnceWhileClientsTrickle) {
  // Uses the executable and not Start, so pid_ and port_ of the fixture stay unset and the
  // TobinProcess destructor does the cleaning up.
  TobinProcess tobin({"packserver", "--port", "0", "--packs", packs_.string()});
  const std::string first = tobin.ReadOutLine();
  const std::string prefix = "listening on http://127.0.0.1:";
  ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
  const int port = std::stoi(first.substr(prefix.size()));

  Tricklers tricklers(port, 16, 1s);
  ASSERT_TRUE(WaitUntil([&] { return tricklers.AllSent(2); }, 20s));
  ASSERT_EQ(tricklers.CutOff(), 0);
  ASSERT_EQ(kill(tobin.pid(), SIGTERM), 0);
  // The server gives a request 10 s to arrive; the stop must wait for none of them (it takes a
  // moment; the bound leaves room for a loaded machine and stays below that deadline).
  ASSERT_EQ(tobin.WaitExit(5s), 0);
  // The pipe keeps what was written before the exit, so the last line can still be read now.
  EXPECT_EQ(tobin.ReadOutLine(), "stopped");
  EXPECT_EQ(tobin.Errors(), "");
}

TEST_F(PackServerTest, RangesAreServedRefusedOrIgnored) {
  Start();
  struct Case {
    std::string header;
    int status;
    std::string contentRange;
    std::string body;
  };
  const std::string whole = pack_;
  // The pack has 24 bytes, so 23 is the last position. "-4" means the last four and starts at 24 -
  // 4 = 20, "-100" is longer than the pack and starts at 0, and "4-1000" is cut to end at 23. A
  // start of 24 is already past the end, and the 23-digit start does not fit 64 bits yet must
  // count as past the end too.
  const Case cases[] = {
      {"Range: bytes=0-3\r\n", 206, "bytes 0-3/24", "PACK"},
      {"Range: bytes=20-\r\n", 206, "bytes 20-23/24", whole.substr(20)},
      {"Range: bytes=-4\r\n", 206, "bytes 20-23/24", whole.substr(20)},
      {"Range: bytes=-100\r\n", 206, "bytes 0-23/24", whole},
      {"Range: bytes=4-1000\r\n", 206, "bytes 4-23/24", whole.substr(4)},
      {"range: BYTES=0-0\r\n", 206, "bytes 0-0/24", "P"},
      // Past the end: nothing to send, and the size said in the form HTTP has for it.
      {"Range: bytes=24-\r\n", 416, "bytes */24", ""},
      {"Range: bytes=99999999999999999999999-\r\n", 416, "bytes */24", ""},
      {"Range: bytes=-0\r\n", 416, "bytes */24", ""},
      // Not one well-formed byte range: ignored, the whole pack.
      {"Range: bytes=abc\r\n", 200, "", whole},
      {"Range: bytes=5-2\r\n", 200, "", whole},
      {"Range: items=0-1\r\n", 200, "", whole},
      {"Range: bytes=0-1,5-9\r\n", 200, "", whole},
      {"Range: bytes=\r\n", 200, "", whole},
      {"Range: bytes=1-2x\r\n", 200, "", whole},
      {"Range: bytes=--1\r\n", 200, "", whole},
      {"Range: bytes=0-1\r\nRange: bytes=2-3\r\n", 200, "", whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const Reply r = Get(port_, "/34/android/pack-02", c.header);
    EXPECT_EQ(r.status, c.status);
    // For the ignored ranges the expected value is "", which Header also returns for a header that
    // is absent.
    EXPECT_EQ(r.Header("Content-Range"), c.contentRange);
    EXPECT_EQ(r.Header("Accept-Ranges"), "bytes");
    // A 416 carries a short message whose wording is left open; only its type and its length are
    // held to account.
    if (c.status == 416) {
      EXPECT_EQ(r.Header("Content-Type"), "text/plain");
      EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
    } else {
      EXPECT_EQ(r.body, c.body);
      EXPECT_EQ(r.Header("Content-Length"), std::to_string(c.body.size()));
    }
  }
}

TEST_F(PackServerTest, ARequestedPathCannotForgeALogLine) {
  Start();
  // Decoded, %0a is a line feed and the rest reads like a second, successful log entry. The server
  // has to log the feed as \x0a and the spaces as \x20, so it all remains one line.
  const std::string forged = "/34/android/pack-99%0a127.0.0.1%20GET%20/34/android/pack-02%20200%2024";
  const std::string controls = "/34/android/x%1b%5b2J%7f%5cy%00z";
  EXPECT_EQ(Get(port_, forged).status, 404);
  EXPECT_EQ(Get(port_, controls).status, 404);
  std::vector<std::string> lines;
  EXPECT_EQ(StopWith(SIGTERM, lines), 0);
  ASSERT_EQ(lines.size(), 3u);
  const std::string escaped = "/34/android/pack-99\\x0a127.0.0.1\\x20GET\\x20/34/android/pack-02\\x20200\\x2024";
  EXPECT_EQ(Containing(lines, "127.0.0.1 GET " + escaped + " 404 "), 1);
  // '[' is printable and stays as it is, while the backslash itself becomes \x5c; otherwise a path
  // containing the text "\x1b" would look just like an escaped control byte.
  EXPECT_EQ(Containing(lines, "127.0.0.1 GET /34/android/x\\x1b[2J\\x7f\\x5cy\\x00z 404 "), 1);
  EXPECT_EQ(lines[2], "stopped");
}

}  // namespace
