#pragma once
// Misbehaving HTTP clients on real loopback sockets, for servers that must not let them hold up
// others: one that connects and says nothing, one that sends its request head a line at a time and
// never finishes it. Plus the plain exchange the well-behaved client makes, read to the server's close.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

inline int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Polls `done` until it holds or `limit` passes; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Everything the server sends until it closes the connection, or until `limit` passes.
inline std::string ReadUntilClosed(int fd, std::chrono::milliseconds limit) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return got;
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

// Sends `request` whole and returns the answer (empty when nothing could be sent).
inline std::string Exchange(int port, const std::string& request,
                            std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) return {};
  std::string answer;
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()))
    answer = ReadUntilClosed(fd, limit);
  close(fd);
  return answer;
}

// Connections that never send a byte; closed when the object goes.
class SilentClients {
 public:
  SilentClients(int port, int count) {
    for (int i = 0; i < count; ++i) fds_.push_back(ConnectLoopback(port));
  }
  ~SilentClients() {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  SilentClients(const SilentClients&) = delete;
  SilentClients& operator=(const SilentClients&) = delete;
  bool AllConnected() const {
    for (int fd : fds_)
      if (fd < 0) return false;
    return true;
  }
  const std::vector<int>& fds() const { return fds_; }

 private:
  std::vector<int> fds_;
};

// Sends a request line, then one more header line every `every`, never the blank line that ends the
// head, until the server closes the connection or the object goes.
class Trickler {
 public:
  Trickler(int port, std::chrono::milliseconds every) : fd_(ConnectLoopback(port)), every_(every) {
    if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  ~Trickler() {
    stop_ = true;
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);  // wakes the thread's wait at once
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  Trickler(const Trickler&) = delete;
  Trickler& operator=(const Trickler&) = delete;

  int linesSent() const { return lines_; }
  // The server ended the connection while lines were still coming.
  bool cutOff() const { return cut_; }
  std::string answer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answer_;
  }

 private:
  void Run() {
    if (!Send("GET /34/android/pack-02 HTTP/1.1\r\nHost: 127.0.0.1\r\n")) return;
    for (int n = 0;; ++n) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(every_.count())) > 0) {
        char buf[4096];
        const ssize_t got = recv(fd_, buf, sizeof buf, 0);
        if (stop_) return;
        if (got <= 0) {
          cut_ = true;
          return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        answer_.append(buf, static_cast<size_t>(got));
        continue;
      }
      if (stop_ || !Send("X-Slow-" + std::to_string(n) + ": still typing\r\n")) return;
    }
  }
  bool Send(const std::string& line) {
    if (send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
      cut_ = !stop_;
      return false;
    }
    ++lines_;
    return true;
  }

  const int fd_;
  const std::chrono::milliseconds every_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::atomic<int> lines_{0};
  mutable std::mutex mutex_;
  std::string answer_;
};

// Several tricklers at once.
class Tricklers {
 public:
  Tricklers(int port, int count, std::chrono::milliseconds every) {
    for (int i = 0; i < count; ++i) all_.push_back(std::make_unique<Trickler>(port, every));
  }
  // Every one has sent at least `lines` lines.
  bool AllSent(int lines) const {
    for (const auto& t : all_)
      if (t->linesSent() < lines) return false;
    return true;
  }
  int CutOff() const {
    int n = 0;
    for (const auto& t : all_) n += t->cutOff() ? 1 : 0;
    return n;
  }
  const std::vector<std::unique_ptr<Trickler>>& all() const { return all_; }

 private:
  std::vector<std::unique_ptr<Trickler>> all_;
};

}  // namespace testing_support
