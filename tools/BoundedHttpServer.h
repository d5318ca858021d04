#pragma once
// An HTTP server on cpp-httplib that slow or silent clients can neither starve nor keep from
// stopping. The library alone hands every accepted connection to a worker thread at once and bounds
// only each single read, so a few clients sending a header line a second hold all its workers for as
// long as they like. Here a connection first waits for its request head in one poll loop shared by
// all waiting connections: the whole request must arrive within `requestTimeout` of the accept, or
// the connection is answered 408 and closed (431 when the head outgrows `maxHeadBytes`). Only a
// complete head takes one of the `workers`, so any number of slow clients leaves them free for the
// others; writing the answer must make progress every `ioTimeout`. At most `maxWaiting` connections
// wait at once; a newer one takes the place of the oldest.
//
// One request per connection (the answer says "Connection: close"), so no client holds a worker
// between requests. Stop() may be called from any thread at any time, before Listen() as well: the
// listener, the waiting connections and the answers being written end at once, and Listen() returns.
// Use Stop(), not the library's stop(), which leaves the waiting connections be.
//
// The Range header reaches the handlers as a plain header and the library applies no range itself:
// it answers a malformed header 416 where HTTP says to ignore it, and one past the end with a
// malformed Content-Range. A handler that serves ranges reads the header.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct HttpLimits {
  std::chrono::milliseconds requestTimeout{10000};
  std::chrono::milliseconds ioTimeout{5000};
  std::size_t maxHeadBytes = 16 * 1024;
  std::size_t maxWaiting = 512;
  std::size_t workers = 8;
};

class BoundedHttpServer : public httplib::Server {
 public:
  explicit BoundedHttpServer(HttpLimits limits = HttpLimits());
  ~BoundedHttpServer() override;
  BoundedHttpServer(const BoundedHttpServer&) = delete;
  BoundedHttpServer& operator=(const BoundedHttpServer&) = delete;

  // Binds host:port (0 picks a free port) with a backlog that takes a burst of connections; the
  // port, or -1. (The library's own bind calls listen with a backlog of 5.)
  int Bind(const std::string& host, int port);
  // Serves on the bound socket until Stop(); false when the listener failed (or was never bound).
  // Call it once.
  bool Listen();
  void Stop();

  // For a handler: whether the client of the request being answered on this thread has gone away
  // (closed or reset its connection) — a handler that holds a request can tell an abandoned one.
  // False outside a handler.
  static bool ClientGone();

 private:
  struct Waiting {
    socket_t sock;
    std::chrono::steady_clock::time_point deadline;
    std::string bytes;
    bool refused;  // answered already; read until `deadline` only to drop what still comes
  };
  enum class HeadState { Incomplete, Complete, TooLarge, Gone };

  // Called by the library's accept loop, on its thread, for each new connection.
  bool process_and_close_socket(socket_t sock) override;

  void WaitForHeads();
  HeadState ReadHead(Waiting& w) const;
  void Admit(std::vector<Waiting>& waiting);
  static void Refuse(Waiting& w, const std::string& statusLine, const std::string& text);
  void Dispatch(Waiting w);
  void Answer(socket_t sock, std::string bytes, std::optional<std::string> range,
              std::chrono::steady_clock::time_point deadline);
  void EndListener();
  std::vector<socket_t> TakeAccepted();

  const HttpLimits limits_;
  int stopFds_[2] = {-1, -1};  // readable for good once stopping: every wait also watches it
  int wakeFds_[2] = {-1, -1};  // a byte per accepted connection, for the head loop
  std::atomic<bool> stopping_{false};
  std::atomic<bool> listenEnded_{false};
  std::mutex acceptedMutex_;
  std::vector<socket_t> accepted_;
  httplib::ThreadPool* workers_ = nullptr;  // only while Listen() runs
};

}  // namespace tools
