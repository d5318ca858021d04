#pragma once
// The event collector for development and tests: an HTTP server on 127.0.0.1 that takes the SDK's
// event batches (PUT or POST of {"eventList":[{…},…]} at any path), answers with a status it can be
// told to give, and keeps a ledger of every request (docs/collector-ledger.md), one JSON line each:
//
//   {"status":200,"n":12,"uuids":["…",…],"names":["…",…],"dups":0}
//
// the status it gave, the number of events, their "eventUUID"s and "eventName"s in body order, and
// how many of those UUIDs it had accepted before (a UUID repeated within one body counts from its
// second time). A body that is not such a list of events, each with a text "eventUUID" and
// "eventName", gets 400 and is written with what could be read. A request whose sender went away
// before its answer is written with "status":"gone", and one still unanswered when the collector
// went down with "status":"dropped"; neither counts as accepted. Only a 2xx that reached its sender
// accepts events. A 3xx answer names "/" as its Location (a sender that follows redirects would
// come back).
//
// Control (thread-safe, each harmless when repeated): Status(CODE, N) answers the next N requests
// with CODE, then returns to the standing status; Status(CODE) changes the standing status (and
// ends a count); Ok() = Status(200); Stall() holds requests unanswered until Release(); Down()
// closes the listening socket (connections are refused) and drops the held requests; Up() listens
// again on the same port. Control() reads the same as text lines: "status CODE [N]", "ok",
// "stall", "release", "down", "up".
//
// Slow or silent clients cannot hold it up (BoundedHttpServer), nor can a reader that does not read:
// the ledger lines are written by threads of their own (one for the file, one for `out`), never
// under the lock the requests take, and duplicates are counted in time linear in the body.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace tools {

class BoundedHttpServer;

class Collector {
 public:
  using Line = nlohmann::ordered_json;

  // Ledger lines go to `ledger` (appended, flushed line by line) and to `out`, when given.
  explicit Collector(std::optional<std::filesystem::path> ledger = std::nullopt, std::ostream* out = nullptr);
  ~Collector();
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // Listens on 127.0.0.1:port (0: a free one) and serves on a thread of its own. The port, or -1
  // with the reason in `error`.
  int Start(int port, std::string* error = nullptr);
  // Stops serving, writes out the ledger file, and gives `out` a moment to take its last lines;
  // lines it has not taken by then (a pipe no one reads) are left behind: OutputStuck() says so.
  void Stop();
  bool OutputStuck() const { return outputStuck_; }
  int port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // "" when done, else what is wrong with the line and what is accepted.
  std::string Control(const std::string& line);
  void Status(int code, std::optional<long> count = std::nullopt);
  void Ok() { Status(200); }
  void Stall();
  void Release();
  // "" or why the collector could not listen again.
  std::string Down();
  std::string Up();

  // Observations (tests).
  std::vector<Line> Ledger() const;
  // Waits until the ledger has `lines` lines or `timeout` passed; true when it has them.
  bool WaitForLedger(std::size_t lines, std::chrono::milliseconds timeout) const;
  // Waits until `count` requests are being held.
  bool WaitForHeld(std::size_t count, std::chrono::milliseconds timeout) const;
  std::size_t Held() const;
  bool IsUp() const;

 private:
  struct Server;
  void Handle(const httplib::Request& req, httplib::Response& res, const std::shared_ptr<std::atomic<bool>>& stopping);
  int NextStatus();
  void Record(Line line);
  std::string Listen(int port);
  void StopServer();

  class LineSink;
  std::optional<std::filesystem::path> ledgerFile_;
  std::ostream* out_;
  std::unique_ptr<LineSink> ledgerSink_;
  std::unique_ptr<LineSink> outSink_;
  bool outputStuck_ = false;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Line> ledger_;
  std::unordered_set<std::string> accepted_;
  int standingStatus_ = 200;
  int countedStatus_ = 0;
  long countLeft_ = 0;
  bool stalled_ = false;
  std::size_t held_ = 0;

  mutable std::mutex serverMutex_;  // Start, Stop, Down and Up
  std::unique_ptr<Server> server_;
  int port_ = -1;
};

// `tobin collector`: runs a Collector until SIGTERM or SIGINT, reading control lines from
// `controlFd` (end of input: no more control). The first line on `out` is
// "listening on http://127.0.0.1:PORT/"; then the ledger lines. Returns 1 with one line on `err`
// when it cannot listen or the ledger cannot be opened, else 0. A stop signal is obeyed within a
// second whatever `out` does: when `out` will not take its last lines, the process ends without
// them (the ledger file has them all).
int RunCollector(int port, const std::optional<std::filesystem::path>& ledger, int controlFd, std::ostream& out,
                 std::ostream& err);

}  // namespace tools
