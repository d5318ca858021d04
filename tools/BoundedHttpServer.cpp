#include "tools/BoundedHttpServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

namespace tools {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int MillisUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

void CloseSocket(socket_t sock) {
  shutdown(sock, SHUT_RDWR);
  close(sock);
}

// How long a refused connection is still read (and the bytes dropped) after its answer: closing a
// socket with unread bytes resets it, and a reset can destroy the answer before the client reads it.
constexpr milliseconds kLinger(1000);

std::string Refusal(const std::string& statusLine, const std::string& text) {
  return "HTTP/1.1 " + statusLine + "\r\nConnection: close\r\nContent-Type: text/plain\r\n" +
         "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Takes every Range line out of a complete head; the value when there was exactly one (HTTP allows
// one Range field, so several mean none).
std::optional<std::string> TakeRangeHeaders(std::string& bytes) {
  std::size_t headEnd = bytes.find("\r\n\r\n");
  std::size_t pos = bytes.find("\r\n") + 2;  // past the request line
  std::vector<std::string> values;
  while (pos <= headEnd) {
    const std::size_t lineEnd = bytes.find("\r\n", pos);
    const std::string_view line(bytes.data() + pos, lineEnd - pos);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameLetters(line.substr(0, colon), "range")) {
      values.emplace_back(TrimBlanks(line.substr(colon + 1)));
      bytes.erase(pos, lineEnd + 2 - pos);
      headEnd -= lineEnd + 2 - pos;
    } else {
      pos = lineEnd + 2;
    }
  }
  if (values.size() != 1) return std::nullopt;
  return values.front();
}

// The connection as the library reads and writes it: the head already received, then the socket.
// Every wait also ends when the server stops.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, std::string head, Clock::time_point readDeadline, milliseconds ioTimeout, int stopFd)
      : sock_(sock), head_(std::move(head)), readDeadline_(readDeadline), ioTimeout_(ioTimeout), stopFd_(stopFd) {}

  bool is_readable() const override { return offset_ < head_.size() || Ready(POLLIN, ReadWait()); }
  bool is_writable() const override { return Ready(POLLOUT, ioTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (offset_ < head_.size()) {
      const size_t n = std::min(size, head_.size() - offset_);
      std::memcpy(ptr, head_.data() + offset_, n);
      offset_ += n;
      return static_cast<ssize_t>(n);
    }
    for (;;) {
      const ssize_t n = recv(sock_, ptr, size, MSG_DONTWAIT);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !Ready(POLLIN, ReadWait())) return -1;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (Stopped()) return -1;
    for (;;) {
      const ssize_t n = send(sock_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !Ready(POLLOUT, ioTimeout_)) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  // Whether the socket is ready for `events` within `limit`, the server still running.
  bool Ready(short events, milliseconds limit) const {
    pollfd fds[2] = {{sock_, events, 0}, {stopFd_, POLLIN, 0}};
    const auto until = Clock::now() + limit;
    for (;;) {
      const int r = poll(fds, 2, MillisUntil(until));
      if (r < 0 && errno == EINTR) continue;
      return r > 0 && fds[1].revents == 0 && fds[0].revents != 0;
    }
  }
  bool Stopped() const {
    pollfd stop{stopFd_, POLLIN, 0};
    return poll(&stop, 1, 0) > 0;
  }
  // The whole request shares one deadline; a single read also waits at most the I/O timeout.
  milliseconds ReadWait() const { return std::min(ioTimeout_, milliseconds(MillisUntil(readDeadline_))); }
  void Address(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    if (query(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
      return;
    ip = host;
    port = std::atoi(service);
  }

  socket_t sock_;
  std::string head_;
  size_t offset_ = 0;
  Clock::time_point readDeadline_;
  milliseconds ioTimeout_;
  int stopFd_;
};

// The connection a worker thread is answering, for ClientGone.
thread_local socket_t tAnswering = INVALID_SOCKET;

// Accepted connections are handed over at once, on the accept thread: nothing there may block.
class InlineQueue : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

}  // namespace

BoundedHttpServer::BoundedHttpServer(HttpLimits limits) : limits_(limits) {
  if (pipe2(stopFds_, O_CLOEXEC | O_NONBLOCK) != 0) stopFds_[0] = stopFds_[1] = -1;
  if (pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
  new_task_queue = [] { return new InlineQueue; };
}

BoundedHttpServer::~BoundedHttpServer() {
  for (int fd : {stopFds_[0], stopFds_[1], wakeFds_[0], wakeFds_[1]})
    if (fd >= 0) close(fd);
}

int BoundedHttpServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  if (bound <= 0) return -1;
  // Listening again only changes the backlog; with 5, a burst of connections waits for SYN retries.
  if (::listen(svr_sock_, SOMAXCONN) != 0) return -1;
  return bound;
}

bool BoundedHttpServer::Listen() {
  if (svr_sock_ == INVALID_SOCKET || stopFds_[0] < 0 || wakeFds_[0] < 0) return false;
  httplib::ThreadPool workers(std::max<std::size_t>(limits_.workers, 1));
  workers_ = &workers;
  std::thread heads([this] { WaitForHeads(); });
  const bool ok = listen_after_bind();
  listenEnded_ = true;
  Stop();
  heads.join();
  workers.shutdown();  // what is still queued fails at its first wait, the server having stopped
  workers_ = nullptr;
  for (socket_t sock : TakeAccepted()) CloseSocket(sock);
  return ok;
}

void BoundedHttpServer::Stop() {
  if (stopping_.exchange(true) || stopFds_[1] < 0) return;
  char b = 1;
  [[maybe_unused]] ssize_t n = write(stopFds_[1], &b, 1);
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
  {
    std::lock_guard<std::mutex> lock(acceptedMutex_);
    accepted_.push_back(sock);
  }
  char b = 1;
  [[maybe_unused]] ssize_t n = write(wakeFds_[1], &b, 1);  // a full pipe already wakes the loop
  return true;
}

std::vector<socket_t> BoundedHttpServer::TakeAccepted() {
  std::lock_guard<std::mutex> lock(acceptedMutex_);
  return std::exchange(accepted_, {});
}

// The library's stop() does nothing before its accept loop runs, so a stop that comes early waits
// for the loop (or for Listen() to have given up).
void BoundedHttpServer::EndListener() {
  while (!listenEnded_ && !is_running()) std::this_thread::sleep_for(milliseconds(1));
  if (!listenEnded_) httplib::Server::stop();
}

void BoundedHttpServer::WaitForHeads() {
  std::vector<Waiting> waiting;  // oldest first
  std::vector<pollfd> fds;
  std::vector<HeadState> states;
  for (;;) {
    fds.assign({{stopFds_[0], POLLIN, 0}, {wakeFds_[0], POLLIN, 0}});
    auto next = Clock::time_point::max();
    for (const Waiting& w : waiting) {
      fds.push_back({w.sock, POLLIN, 0});
      next = std::min(next, w.deadline);
    }
    const int r = poll(fds.data(), fds.size(), waiting.empty() ? -1 : MillisUntil(next));
    if (r < 0 && errno != EINTR) std::this_thread::sleep_for(milliseconds(10));  // out of memory: try again
    if (r > 0 && fds[0].revents != 0) break;

    states.assign(waiting.size(), HeadState::Incomplete);
    if (r > 0)
      for (size_t i = 0; i < waiting.size(); ++i)
        if (fds[i + 2].revents != 0) states[i] = ReadHead(waiting[i]);
    const auto now = Clock::now();
    size_t kept = 0;
    for (size_t i = 0; i < waiting.size(); ++i) {
      Waiting& w = waiting[i];
      if (states[i] == HeadState::Complete) {
        Dispatch(std::move(w));
        continue;
      }
      if (states[i] == HeadState::Gone || (w.refused && now >= w.deadline)) {
        CloseSocket(w.sock);
        continue;
      }
      if (states[i] == HeadState::TooLarge)
        Refuse(w, "431 Request Header Fields Too Large", "the request head is too large\n");
      else if (now >= w.deadline)
        Refuse(w, "408 Request Timeout", "the request did not arrive in time\n");
      if (kept != i) waiting[kept] = std::move(w);
      ++kept;
    }
    waiting.resize(kept);
    if (r > 0 && fds[1].revents != 0) Admit(waiting);
  }
  for (const Waiting& w : waiting) CloseSocket(w.sock);
  EndListener();
}

void BoundedHttpServer::Admit(std::vector<Waiting>& waiting) {
  char drain[256];
  while (read(wakeFds_[0], drain, sizeof drain) > 0) {
  }
  const auto deadline = Clock::now() + limits_.requestTimeout;
  for (socket_t sock : TakeAccepted()) {
    if (waiting.size() >= limits_.maxWaiting) {
      const std::string busy = Refusal("503 Service Unavailable", "too many connections are waiting\n");
      [[maybe_unused]] ssize_t n = send(waiting.front().sock, busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      CloseSocket(waiting.front().sock);
      waiting.erase(waiting.begin());
    }
    waiting.push_back({sock, deadline, {}, false});
  }
}

// Answers a connection that is given up (if the answer fits the socket buffer at once) and keeps it
// a moment longer only to drop what the client still sends.
void BoundedHttpServer::Refuse(Waiting& w, const std::string& statusLine, const std::string& text) {
  const std::string answer = Refusal(statusLine, text);
  [[maybe_unused]] ssize_t n = send(w.sock, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  shutdown(w.sock, SHUT_WR);
  w.refused = true;
  w.deadline = Clock::now() + kLinger;
  std::string().swap(w.bytes);
}

BoundedHttpServer::HeadState BoundedHttpServer::ReadHead(Waiting& w) const {
  char buf[4096];
  const size_t room = limits_.maxHeadBytes + 1 - std::min(w.bytes.size(), limits_.maxHeadBytes);
  const ssize_t n = recv(w.sock, buf, w.refused ? sizeof buf : std::min(sizeof buf, room), MSG_DONTWAIT);
  if (n == 0) return HeadState::Gone;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? HeadState::Incomplete : HeadState::Gone;
  if (w.refused) return HeadState::Incomplete;
  const size_t from = w.bytes.size() < 3 ? 0 : w.bytes.size() - 3;
  w.bytes.append(buf, static_cast<size_t>(n));
  const size_t end = w.bytes.find("\r\n\r\n", from);
  if (end != std::string::npos && end + 4 <= limits_.maxHeadBytes) return HeadState::Complete;
  return w.bytes.size() > limits_.maxHeadBytes ? HeadState::TooLarge : HeadState::Incomplete;
}

void BoundedHttpServer::Dispatch(Waiting w) {
  std::optional<std::string> range = TakeRangeHeaders(w.bytes);
  workers_->enqueue([this, sock = w.sock, bytes = std::move(w.bytes), range = std::move(range),
                     deadline = w.deadline]() mutable { Answer(sock, std::move(bytes), std::move(range), deadline); });
}

void BoundedHttpServer::Answer(socket_t sock, std::string bytes, std::optional<std::string> range,
                               Clock::time_point deadline) {
  ConnectionStream stream(sock, std::move(bytes), deadline, limits_.ioTimeout, stopFds_[0]);
  bool closed = false;
  tAnswering = sock;
  process_request(stream, /*close_connection=*/true, closed, [&range](httplib::Request& req) {
    if (range) req.set_header("Range", *range);
  });
  tAnswering = INVALID_SOCKET;
  CloseSocket(sock);
}

bool BoundedHttpServer::ClientGone() {
  if (tAnswering == INVALID_SOCKET) return false;
  pollfd fd{tAnswering, static_cast<short>(POLLIN | POLLRDHUP), 0};
  if (poll(&fd, 1, 0) <= 0) return false;
  if (fd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return true;
  // Readable after the whole request was read: either more bytes (still there) or the end.
  char b;
  const ssize_t n = recv(tAnswering, &b, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace tools
