#include "tools/PackServer.h"

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/PackTable.h"

namespace tools {

namespace {

constexpr const char* kRemoteVersion = "34";

// A signal handler may only do async-signal-safe work: it writes one byte to this pipe, and a
// watcher thread does the actual stopping.
int g_wakeFd = -1;

void OnStopSignal(int) {
  if (g_wakeFd >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = write(g_wakeFd, &b, 1);
  }
}

bool IsPlatform(const std::string& p) { return p == "android" || p == "ios" || p == "windows"; }

// The pack file for an id, or empty when the id is no plain name or the file is not a regular file
// directly inside packsDir (a symlink pointing elsewhere included).
std::filesystem::path PackFile(const std::filesystem::path& packsDir, const std::string& id) {
  if (!PackTable::IsValidPackId(id)) return {};
  std::error_code ec;
  auto dir = std::filesystem::canonical(packsDir, ec);
  if (ec) return {};
  auto file = std::filesystem::canonical(dir / id, ec);
  if (ec || file.parent_path() != dir || !std::filesystem::is_regular_file(file, ec)) return {};
  return file;
}

void ServePack(const std::filesystem::path& packsDir, const httplib::Request& req, httplib::Response& res) {
  auto file = IsPlatform(req.matches[1]) ? PackFile(packsDir, req.matches[2]) : std::filesystem::path();
  std::ifstream in(file, std::ios::binary);
  if (file.empty() || !in) {
    res.status = 404;
    return;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  res.set_content(bytes.str(), "application/octet-stream");  // sets Content-Length
}

struct SignalScope {
  struct sigaction oldTerm {}, oldInt {};
  explicit SignalScope(int wakeFd) {
    g_wakeFd = wakeFd;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, &oldTerm);
    sigaction(SIGINT, &sa, &oldInt);
  }
  ~SignalScope() {
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    g_wakeFd = -1;
  }
};

}  // namespace

int RunPackServer(const std::filesystem::path& packsDir, int port, std::ostream& log) {
  std::mutex logMutex;  // requests are logged from the server's worker threads
  auto logLine = [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    log << line << std::endl;
  };
  httplib::Server server;
  server.Get(std::string("/") + kRemoteVersion + "/([^/]+)/([^/]+)",
             [&](const httplib::Request& req, httplib::Response& res) { ServePack(packsDir, req, res); });
  server.set_logger([&](const httplib::Request& req, const httplib::Response& res) {
    logLine(req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status) + " " +
            std::to_string(res.body.size()));
  });

  // The library's default also sets SO_REUSEPORT, which would let a second server share the port
  // with one already running; a taken port must be an error instead.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    logLine("cannot listen on 127.0.0.1:" + std::to_string(port));
    return 1;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    logLine("cannot create the stop pipe");
    return 1;
  }
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    char b;
    while (read(fds[0], &b, 1) < 0 && errno == EINTR) {
    }
    // stop() is a no-op until the accept loop runs; a signal right after bind must still count.
    while (!done && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done) server.stop();
  });
  {
    SignalScope signals(fds[1]);
    logLine("listening on http://127.0.0.1:" + std::to_string(bound) + "/");
    server.listen_after_bind();
    done = true;
    char b = 0;
    [[maybe_unused]] ssize_t n = write(fds[1], &b, 1);  // wakes the watcher if no signal came
    watcher.join();
  }
  close(fds[0]);
  close(fds[1]);
  logLine("stopped");
  return 0;
}

}  // namespace tools
