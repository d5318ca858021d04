#include "tools/Collector.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_set>
#include <ostream>
#include <sstream>

#include "tools/BoundedHttpServer.h"
#include "tools/StopSignals.h"

namespace tools {

namespace {

using Line = Collector::Line;

constexpr std::size_t kMaxBody = 8 << 20;  // the SDK sends at most 1 MiB a batch
// Nothing notifies a held request when its client hangs up, so it wakes this often to look.
constexpr auto kGoneCheck = std::chrono::milliseconds(20);

// `uuids`, `names` and `firstSeen` run in parallel, one entry per valid event. `events` counts
// every list element, so it can be larger: [{a,x}, 7, {a,y}] gives events 3, uuids a,a, firstSeen
// true,false and wellFormed false.
struct Body {
  bool wellFormed = false;
  std::size_t events = 0;
  std::vector<std::string> uuids, names;
  std::vector<bool> firstSeen;  // per uuid: not earlier in this body (found without the lock)
};

// What the body says; not well formed unless it is {"eventList":[…]} of objects that each have a
// text "eventUUID" and "eventName".
Body ReadBody(const std::string& text) {
  Body body;
  // A syntax error yields a discarded value instead of a throw; it is no object, so the next test
  // turns it away.
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // `root` is const, and a const lookup of a missing key is undefined, so contains() has to come
  // before each [].
  if (!root.is_object() || !root.contains("eventList") || !root["eventList"].is_array()) return body;
  const nlohmann::json& list = root["eventList"];
  body.events = list.size();
  body.wellFormed = true;
  for (const auto& event : list) {
    const bool ok = event.is_object() && event.contains("eventUUID") && event["eventUUID"].is_string() &&
                    event.contains("eventName") && event["eventName"].is_string();
    if (!ok) {
      // The scan goes on past a bad event, so that the ledger line still lists the valid ones.
      body.wellFormed = false;
      continue;
    }
    body.uuids.push_back(event["eventUUID"].get<std::string>());
    body.names.push_back(event["eventName"].get<std::string>());
  }
  // The views point into the strings of body.uuids, which must not change while the set is in use.
  std::unordered_set<std::string_view> seen;
  seen.reserve(body.uuids.size());
  body.firstSeen.reserve(body.uuids.size());
  for (const std::string& uuid : body.uuids) body.firstSeen.push_back(seen.insert(uuid).second);
  return body;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Digits only: a sign or a blank gives nullopt. Ten digits at most keep the sum, up to
// 9,999,999,999, within a 64-bit long, before the range test rejects what is too large.
std::optional<long> WholeNumber(const std::string& text, long min, long max) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}



}  // namespace

// Lines written in order by a thread of its own, so that a slow or unread output never holds up
// whoever hands them over.
class Collector::LineSink {
 public:
  // Without `owned`, the stream belongs to the caller and must outlive even a writer thread that
  // Close() had to detach.
  LineSink(std::ostream* out, std::unique_ptr<std::ostream> owned) : state_(std::make_shared<State>()) {
    state_->out = out;
    state_->owned = std::move(owned);
    // The thread holds its own reference to the state, so a detached writer can go on after the
    // sink is destroyed.
    thread_ = std::thread([state = state_] { Run(*state); });
  }
  ~LineSink() { Close(std::chrono::milliseconds(0)); }
  LineSink(const LineSink&) = delete;
  LineSink& operator=(const LineSink&) = delete;

  void Push(std::string line) {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->lines.push_back(std::move(line));
    }
    state_->changed.notify_all();
  }

  // Waits up to `within` for every line pushed to be written; true when they were. A thread still
  // writing then is left to itself with what it holds (its state is shared, not ours).
  bool Close(std::chrono::milliseconds within) {
    // Already closed, by join or detach: only the first call tells whether the lines were written.
    if (!thread_.joinable()) return true;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
    // An empty queue is not enough: Run() takes the whole batch out before writing it, and `busy`
    // covers that time.
    const bool drained = state_->changed.wait_for(lock, within, [&] { return state_->lines.empty() && !state_->busy; });
    lock.unlock();
    // Once drained, the thread has only to see `closing` with an empty queue and return, so the
    // join is short.
    if (drained)
      thread_.join();
    else
      thread_.detach();
    return drained;
  }

 private:
  // `mutex` guards the queue and both flags, not the stream, which only the writer thread uses
  // once it has started.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> lines;
    bool closing = false;
    bool busy = false;
    std::ostream* out = nullptr;
    std::unique_ptr<std::ostream> owned;
  };

  static void Run(State& s) {
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
      s.changed.wait(lock, [&] { return !s.lines.empty() || s.closing; });
      // Tested on the queue, not on `closing`: lines pushed before the close are still written.
      if (s.lines.empty()) return;
      std::deque<std::string> batch;
      // Taking the whole queue lets the writing run unlocked, so Push() never waits for the
      // output.
      batch.swap(s.lines);
      s.busy = true;
      lock.unlock();
      for (const std::string& line : batch) *s.out << line << '\n';
      s.out->flush();
      lock.lock();
      s.busy = false;
      s.changed.notify_all();
    }
  }

  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Each start makes a new one with its own `stopping` flag, so an Up() after a Down() begins with
// the flag clear. Handlers share the flag and read it both with and without mutex_, hence the
// atomic.
struct Collector::Server {
  BoundedHttpServer http;
  std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
};

Collector::Collector(std::optional<std::filesystem::path> ledger, std::ostream* out)
    : ledgerFile_(std::move(ledger)), out_(out) {}

Collector::~Collector() { Stop(); }

// Returns the port, also when already running, or -1 with the reason in `error`. The sinks are
// made before the server, so the first request finds them, and they survive a failed Listen() for
// the next try.
int Collector::Start(int port, std::string* error) {
  std::lock_guard<std::mutex> serverLock(serverMutex_);
  if (server_) return port_;
  if (out_ && !outSink_) outSink_ = std::make_unique<LineSink>(out_, nullptr);
  if (ledgerFile_ && !ledgerSink_) {
    // Appending keeps the lines of earlier runs.
    auto file = std::make_unique<std::ofstream>(*ledgerFile_, std::ios::app | std::ios::binary);
    if (!*file) {
      if (error) *error = "cannot open the ledger '" + ledgerFile_->string() + "' for writing: " + std::strerror(errno);
      return -1;
    }
    std::ostream* raw = file.get();
    ledgerSink_ = std::make_unique<LineSink>(raw, std::move(file));
  }
  if (std::string fault = Listen(port); !fault.empty()) {
    if (error) *error = fault;
    return -1;
  }
  return port_;
}

// Binds, announces and serves. Called with serverMutex_ held.
std::string Collector::Listen(int port) {
  auto server = std::make_unique<Server>();
  auto stopping = server->stopping;
  auto handle = [this, stopping](const httplib::Request& req, httplib::Response& res) { Handle(req, res, stopping); };
  auto refuse = [](const httplib::Request&, httplib::Response& res) {
    res.status = 405;
    res.set_header("Allow", "PUT, POST");
    res.set_content("the collector takes event batches by PUT or POST\n", "text/plain");
  };
  server->http.Put(".*", handle);
  server->http.Post(".*", handle);
  server->http.Get(".*", refuse);
  server->http.Delete(".*", refuse);
  server->http.Patch(".*", refuse);
  // The library turns away a larger body before Handle() runs, so it leaves no ledger line.
  server->http.set_payload_max_length(kMaxBody);
  // Without SO_REUSEPORT, which the library sets by default: a port in use must be an error.
  server->http.set_socket_options([](socket_t sock) {
    // Lets Up() bind the same port again while connections from before Down() are still in
    // TIME_WAIT.
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const int bound = server->http.Bind("127.0.0.1", port);
  if (bound <= 0) return "cannot listen on 127.0.0.1:" + std::to_string(port) + " (is another server using the port?)";
  // Only the first bind is announced. The line is pushed before the serving thread starts, so it
  // precedes those of all requests; the socket already listens, so a client that reads it can
  // connect at once.
  const bool first = port_ < 0;
  port_ = bound;
  if (first && outSink_) {
    std::lock_guard<std::mutex> lock(mutex_);
    outSink_->Push("listening on " + Url());
  }
  // The thread keeps a plain pointer because ownership moves to server_; StopServer() joins the
  // thread before it frees the object.
  Server* raw = server.get();
  server->thread = std::thread([raw] { raw->http.Listen(); });
  server_ = std::move(server);
  return "";
}

void Collector::Stop() {
  std::lock_guard<std::mutex> serverLock(serverMutex_);
  StopServer();
  // Every request has been recorded now. The file takes its lines at the disk's pace; `out` may be
  // a pipe no one reads, so it gets a moment and no more.
  if (ledgerSink_) ledgerSink_->Close(std::chrono::seconds(10));
  // Record() reads the sinks under mutex_, but here no lock is needed: StopServer() has joined
  // every thread that could record.
  ledgerSink_.reset();
  if (outSink_ && !outSink_->Close(std::chrono::milliseconds(300))) outputStuck_ = true;
  outSink_.reset();
}

// Called with serverMutex_ held.
void Collector::StopServer() {
  if (!server_) return;
  // The server first: from then on nothing more is written to a connection, so a held request
  // that wakes up to be dropped can no longer send an answer.
  server_->http.Stop();
  {
    // Set under the mutex so that a handler cannot test the flag, miss the notify and then sleep;
    // Handle() also makes its final decision under this lock.
    std::lock_guard<std::mutex> lock(mutex_);
    *server_->stopping = true;
  }
  changed_.notify_all();
  // Returns only after Listen() has shut its worker pool down, so every handler has finished.
  if (server_->thread.joinable()) server_->thread.join();
  server_.reset();
}

std::string Collector::Down() {
  std::lock_guard<std::mutex> serverLock(serverMutex_);
  // The sinks, the ledger and the port stay, so Up() carries on where this left off.
  StopServer();
  return "";
}

std::string Collector::Up() {
  std::lock_guard<std::mutex> serverLock(serverMutex_);
  // Does nothing when already up or never started. Otherwise it binds the old port again and
  // returns the fault if that fails.
  if (server_ || port_ < 0) return "";
  return Listen(port_);
}

bool Collector::IsUp() const {
  std::lock_guard<std::mutex> serverLock(serverMutex_);
  return server_ != nullptr;
}

void Collector::Status(int code, std::optional<long> count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A counted status is used up first, then the standing one returns. With 200 standing, "status
  // 503 2" gives 503, 503, 200. Setting a standing status cancels what is left of a count.
  if (count) {
    countedStatus_ = code;
    countLeft_ = *count;
  } else {
    standingStatus_ = code;
    countLeft_ = 0;
  }
}

void Collector::Stall() {
  std::lock_guard<std::mutex> lock(mutex_);
  stalled_ = true;
}

void Collector::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stalled_ = false;
  }
  changed_.notify_all();
}

// Returns an empty string when the line was carried out or blank, otherwise a message for the
// user.
std::string Collector::Control(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return "";
  const std::string accepted = "accepted: status CODE [N], ok, stall, release, down, up";
  const std::string& command = words.front();
  if (command == "status") {
    if (words.size() < 2 || words.size() > 3) return "status: expected 'status CODE [N]'";
    auto code = WholeNumber(words[1], 200, 599);
    if (!code) return "status: CODE must be an HTTP status from 200 to 599, got '" + words[1] + "'";
    std::optional<long> count;
    if (words.size() == 3) {
      count = WholeNumber(words[2], 1, 1'000'000'000);
      if (!count) return "status: N must be a whole number from 1 to 1000000000, got '" + words[2] + "'";
    }
    Status(static_cast<int>(*code), count);
    return "";
  }
  // Comes before the command is recognised, so "foo bar" gets this message and only a lone "foo"
  // is called unknown.
  if (words.size() != 1) return command + ": takes no argument (" + accepted + ")";
  if (command == "ok") {
    Ok();
  } else if (command == "stall") {
    Stall();
  } else if (command == "release") {
    Release();
  } else if (command == "down") {
    return Down();
  } else if (command == "up") {
    return Up();
  } else {
    return "unknown control line '" + line + "' (" + accepted + ")";
  }
  return "";
}

// Called with mutex_ held.
int Collector::NextStatus() {
  if (countLeft_ > 0) {
    --countLeft_;
    return countedStatus_;
  }
  return standingStatus_;
}

void Collector::Handle(const httplib::Request& req, httplib::Response& res,
                       const std::shared_ptr<std::atomic<bool>>& stopping) {
  // Parsed before the lock is taken, so a large body does not hold up other requests.
  const Body body = ReadBody(req.body);
  std::unique_lock<std::mutex> lock(mutex_);
  // The status is chosen after this wait, so a released request gets the one in force then, not
  // the one set when it arrived.
  if (stalled_ && !*stopping) {
    ++held_;
    changed_.notify_all();
    while (stalled_ && !*stopping) {
      lock.unlock();
      const bool gone = BoundedHttpServer::ClientGone();
      lock.lock();
      if (gone) break;
      changed_.wait_for(lock, kGoneCheck);
    }
    --held_;
    changed_.notify_all();
  }
  // One pass with a hash set: a body of 200,000 events must not hold the lock for seconds.
  std::size_t dups = 0;
  // With a accepted earlier, a body of a, b, b counts 2: the a, and the second b.
  for (std::size_t i = 0; i < body.uuids.size(); ++i) {
    const bool before = accepted_.count(body.uuids[i]) > 0;
    const bool earlierInBody = i < body.firstSeen.size() && !body.firstSeen[i];
    if (before || earlierInBody) ++dups;
  }
  // Asked without the lock: it polls the connection, which takes no time but needs none either.
  lock.unlock();
  const bool gone = !*stopping && BoundedHttpServer::ClientGone();
  lock.lock();
  Line line = Line::object();
  int code = 0;
  if (*stopping) {
    line["status"] = "dropped";
  } else if (gone) {
    line["status"] = "gone";
  } else {
    // A malformed batch gets 400 without using up a counted status; dropped and abandoned requests
    // use none either.
    code = body.wellFormed ? NextStatus() : 400;
    line["status"] = code;
    // Only a 2xx makes the events known, so a batch refused with 503 and sent again is not counted
    // as duplicates.
    if (code >= 200 && code < 300) accepted_.insert(body.uuids.begin(), body.uuids.end());
  }
  line["n"] = body.events;
  line["uuids"] = body.uuids;
  line["names"] = body.names;
  line["dups"] = dups;
  // Record() locks mutex_ itself, and the mutex is not recursive.
  lock.unlock();
  // Recorded before the answer goes out, so a client that has its answer can rely on the line
  // being in the ledger.
  Record(std::move(line));

  // Code 0 marks a dropped or abandoned request, for which no status was chosen.
  res.status = code == 0 ? 503 : code;
  if (code >= 300 && code < 400) res.set_header("Location", "/");
  if (!body.wellFormed)
    res.set_content("not an event batch: expected {\"eventList\":[…]} of events with \"eventUUID\" and \"eventName\"\n",
                    "text/plain");
  else
    res.set_content("{\"status\":" + std::to_string(res.status) + ",\"n\":" + std::to_string(body.events) + "}",
                    "application/json");
}

void Collector::Record(Line line) {
  // No indent and escaped line breaks keep a record on one line; invalid UTF-8 is replaced, where
  // the default would throw.
  const std::string text = line.dump(-1, ' ', false, Line::error_handler_t::replace);
  {
    // One lock over all three keeps the file, the stream and the memory in the same order.
    std::lock_guard<std::mutex> lock(mutex_);
    if (ledgerSink_) ledgerSink_->Push(text);
    if (outSink_) outSink_->Push(text);
    ledger_.push_back(std::move(line));
  }
  changed_.notify_all();
}

std::vector<Line> Collector::Ledger() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ledger_;
}

std::size_t Collector::Held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

bool Collector::WaitForLedger(std::size_t lines, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return ledger_.size() >= lines; });
}

bool Collector::WaitForHeld(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Held requests come and go, so this sees the count only while it lasts; the ledger, in
  // contrast, only grows.
  return changed_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

int RunCollector(int port, const std::optional<std::filesystem::path>& ledger, int controlFd, std::ostream& out,
                 std::ostream& err) {
  Collector collector(ledger, &out);
  std::string fault;
  if (collector.Start(port, &fault) < 0) {
    err << "tobin collector: " << fault << std::endl;
    return 1;
  }
  int stopPipe[2];
  if (pipe2(stopPipe, O_CLOEXEC) != 0) {
    err << "tobin collector: cannot create the stop pipe: " << std::strerror(errno) << std::endl;
    return 1;
  }
  {
    // This scope ends `signals` before the pipe it was given is closed.
    StopSignals signals(stopPipe[1]);
    std::string pending;
    bool controlOpen = controlFd >= 0;
    for (;;) {
      // poll() ignores a negative descriptor, so a control input at its end cannot keep waking the
      // loop.
      pollfd fds[2] = {{stopPipe[0], POLLIN, 0}, {controlOpen ? controlFd : -1, POLLIN, 0}};
      const int r = poll(fds, 2, -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 || fds[0].revents != 0) break;
      if (fds[1].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(controlFd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        controlOpen = false;  // no more control; serve on until told to stop
        continue;
      }
      pending.append(buf, static_cast<std::size_t>(n));
      // A read may end inside a line: "sta" and then "ll\nrel" runs "stall" and keeps "rel" until
      // its line break arrives.
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (std::string problem = collector.Control(line); !problem.empty())
          err << "tobin collector: " << problem << std::endl;
      }
    }
  }
  close(stopPipe[0]);
  close(stopPipe[1]);
  // Stopped here, not left to the destructor, because the test below needs its result.
  collector.Stop();
  if (collector.OutputStuck()) {
    // Standard output will not take its last lines; returning would flush it at exit and wait
    // there for a reader, so the stop would not happen. The ledger file is written and closed.
    std::_Exit(0);
  }
  return 0;
}

}  // namespace tools
