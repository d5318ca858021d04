/*
 * Runs WebClient against a local HTTP server whose handlers redirect, fail, stall or wait on a
 * gate, and against local files. The server runs on its own threads, while requests move forward
 * when the test thread calls Poll, usually through PollUntil. Gate lets a test hold a transfer
 * half way and look at it, and putMutex_ guards what the PUT handler saw. SetUp returns only once
 * the server accepts connections, and TearDown opens the gate before it stops the server. The
 * tests check results, progress, callbacks and how long handles stay valid.
 */
#include "engine/services/WebClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "support/TempDir.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// The larger bodies are two of these, 65536 bytes, sent in two parts so that a test can stop
// between them.
constexpr size_t kHalf = 32 * 1024;

// The text repeats every 26 bytes, which doesn't divide kHalf: 32768 % 26 is 8, so the second half
// starts with 'i' and not 'a'. A body with swapped or repeated halves therefore fails the
// comparison.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Holds a server handler until the test lets it go (or a safety timeout passes, so the server
// can always be stopped).
class Gate {
 public:
  // Stays open until Close, so a handler that arrives later passes straight through.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and a gate opened before the wait began. After 10 s
    // the wait ends anyway, and the handler goes on as if the gate were open.
    cv_.wait_for(lock, 10s, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// A port nobody listens on: bound, then closed.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname then reads back.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  close(fd);
  // The kernel reports the port in network byte order. A failure above gives -1, which the caller
  // checks for before it builds a URL.
  return ntohs(addr.sin_port);
}

// What the PUT handler received, kept so the test can compare it after the request is done.
struct PutSeen {
  std::string method, body, tag, contentType;
};

class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(Pattern(2 * kHalf), "application/octet-stream");
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    // The digits in the path become the status, so /status/404 answers 404 with the body "status
    // body 404".
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status body " + std::string(req.matches[1]), "text/plain");
    });
    // Half the body, then the rest once the test opens the gate.
    server_.Get("/gated", [this](const httplib::Request&, httplib::Response& res) {
      // The server calls the provider again with a growing offset until the declared length is
      // sent. Offset 0 passes at once; the call at offset 32768 waits for the gate.
      res.set_content_provider(2 * kHalf, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) gate_.Wait();
                                 const std::string part = Pattern(2 * kHalf).substr(offset, kHalf);
                                 return sink.write(part.data(), part.size());
                               });
    });
    server_.Get("/gated-chunked", [this](const httplib::Request&, httplib::Response& res) {
      // Chunked transfer sends no Content-Length, so the client can't know the total, and the
      // handler itself has to say when the body ends.
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset > 0) gate_.Wait();
        const std::string part = Pattern(2 * kHalf).substr(offset, kHalf);
        sink.write(part.data(), part.size());
        if (offset + part.size() >= 2 * kHalf) sink.done();
        return true;
      });
    });
    // Promises more than it sends, then hangs up.
    server_.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      // The header announces 65536 bytes, but returning false after the first 32768 drops the
      // connection.
      res.set_content_provider(2 * kHalf, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
        const std::string part = Pattern(kHalf);
        sink.write(part.data(), part.size());
        return false;
      });
    });
    // Sends half, then goes silent until the test ends. The half is one byte: curl averages the
    // speed over its last few seconds, so a big first part would hide the stall for that long.
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(2, "application/octet-stream", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) {
          gate_.Wait();
          // Gives up after the gate opens, so the second byte is never sent and the request can't
          // succeed late.
          return false;
        }
        return sink.write("x", 1);
      });
    });
    server_.Put("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a server thread while the test reads put_ through LastPut.
      std::lock_guard lock(putMutex_);
      put_ = {req.method, req.body, req.get_header_value("X-Tobin-Tag"), req.get_header_value("Content-Type")};
      res.status = 201;
      res.set_content("stored", "text/plain");
    });
    // Binding happens here, before the thread starts, so port_ is known and Url works as soon as
    // SetUp returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] {
      server_.listen_after_bind();
      // Lets WaitForListener stop early if listening ends before is_running was ever seen true.
      listenEnded_ = true;
    });
    // stop() does nothing before the accept loop runs: a test that ends first would leave join()
    // in TearDown waiting for ever.
    ASSERT_TRUE(WaitForListener());
  }

  void TearDown() override {
    // Comes first: a handler still waiting in the gate would hold up the shutdown for as long as
    // its safety timeout.
    gate_.Open();
    server_.stop();
    // SetUp may have failed before it started the thread, and joining an empty std::thread throws.
    if (thread_.joinable()) thread_.join();
  }

  // Until the accept loop runs (or has already given up); false if the safety deadline passed.
  bool WaitForListener() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!server_.is_running() && !listenEnded_) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Polls like a frame loop until `done` holds; false if the safety deadline passed first.
  static bool PollUntil(WebClient& client, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Tests the condition before the first Poll, so a condition that already holds costs no Poll.
    // Callbacks run inside Poll, on the test's own thread.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      client.Poll();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  static bool PollUntilDone(WebClient& client, const WebRequest& request) {
    // The handle shares its state with the client, so a const reference still sees the request
    // finish.
    return PollUntil(client, [&] { return request.isDone(); });
  }

  PutSeen LastPut() {
    // Returns a copy made under the lock, so the caller can read it without holding the mutex.
    std::lock_guard lock(putMutex_);
    return put_;
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};
  Gate gate_;
  std::mutex putMutex_;
  PutSeen put_;
};

TEST_F(WebClientTest, GetDeliversBodyAndProgressEndsAtOne) {
  WebClient client;
  for (const char* path : {"/hello", "/redirect"}) {
    SCOPED_TRACE(path);
    WebRequest request = client.Get(Url(path));
    // Get only starts the request. Nothing completes before the first Poll, so these checks don't
    // race with the server.
    EXPECT_FALSE(request.isDone());
    EXPECT_EQ(request.result(), WebResult::InProgress);
    EXPECT_EQ(client.Active(), 1u);
    float last = 0;
    bool monotonic = true;
    ASSERT_TRUE(PollUntil(client, [&] {
      const float p = request.downloadProgress();
      // Latches to false at the first step back or value above 1, so one bad sample among many
      // still fails the test.
      monotonic = monotonic && p >= last && p <= 1;
      last = p;
      return request.isDone();
    }));
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(request.result(), WebResult::Success);
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(request.body(), Pattern(2 * kHalf));
    EXPECT_EQ(request.downloadProgress(), 1.0f);
    // After the redirect the code and body are those of /hello, but url() still gives the address
    // that was asked for.
    EXPECT_EQ(request.url(), Url(path));
    EXPECT_EQ(client.Active(), 0u);
  }
}

TEST_F(WebClientTest, ProgressFollowsContentLengthAndStaysZeroWithoutIt) {
  struct Case {
    const char* path;
    float midway;
  };
  for (const Case& c : {Case{"/gated", 0.5f}, Case{"/gated-chunked", 0.0f}}) {
    SCOPED_TRACE(c.path);
    WebClient client;
    // The round before left the gate open, and then the handler wouldn't stop half way.
    gate_.Close();
    WebRequest request = client.Get(Url(c.path));
    // The gate holds back the second half, so the body rests at 32768 bytes here. With a
    // Content-Length progress is 32768 / 65536 = 0.5; without one it stays 0 until the end.
    ASSERT_TRUE(PollUntil(client, [&] { return request.body().size() >= kHalf; }));
    EXPECT_FALSE(request.isDone());
    EXPECT_FLOAT_EQ(request.downloadProgress(), c.midway);
    gate_.Open();
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_EQ(request.result(), WebResult::Success);
    EXPECT_EQ(request.body(), Pattern(2 * kHalf));
    EXPECT_EQ(request.downloadProgress(), 1.0f);
  }
}

TEST_F(WebClientTest, HttpErrorStatusIsProtocolErrorWithStatusLineAndBody) {
  struct Case {
    int code;
    const char* statusLine;
  };
  WebClient client;
  for (const Case& c : {Case{404, "HTTP/1.1 404 Not Found"}, Case{500, "HTTP/1.1 500 Internal Server Error"}}) {
    SCOPED_TRACE(c.code);
    WebRequest request = client.Get(Url("/status/" + std::to_string(c.code)));
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_EQ(request.result(), WebResult::ProtocolError);
    EXPECT_EQ(request.responseCode(), c.code);
    // The HTTP status line serves as the error text, and the body of the error page stays
    // readable.
    EXPECT_EQ(request.error(), c.statusLine);
    EXPECT_EQ(request.body(), "status body " + std::to_string(c.code));
  }
}

TEST_F(WebClientTest, TransportFailuresAreConnectionErrorsWithCurlText) {
  struct Case {
    std::string url;
    const char* errorPart;
  };
  const int closed = ClosedPort();
  // ClosedPort returns -1 on failure, which would make a malformed URL and a misleading error.
  ASSERT_GT(closed, 0);
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(closed) + "/", "Couldn't connect"},
      {Url("/cut"), "remaining to read"},
      {Url("/stall"), "too slow"},
      // Content may come from the network only over HTTP: a redirect to a local file is refused.
      {Url("/to-file"), "Protocol \"file\""},
      {"ftp://127.0.0.1:" + std::to_string(closed) + "/x", "Protocol \"ftp\""},
  };
  WebClient client;
  // Low limits make the /stall request fail as too slow well before the 10 s deadline of
  // PollUntil; the gate stays closed in this test.
  client.SetTimeouts(1000, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WebRequest request = client.Get(c.url);
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_EQ(request.result(), WebResult::ConnectionError);
    // Matches just a fragment, as the full message comes from libcurl and carries details such as
    // ports and byte counts.
    EXPECT_NE(request.error().find(c.errorPart), std::string::npos) << request.error();
    // Must hold for /cut as well, where half of the body did arrive: 1 is kept for success.
    EXPECT_LT(request.downloadProgress(), 1.0f);
  }
}

TEST_F(WebClientTest, PutSendsBodyAndHeaders) {
  WebClient client;
  const std::string body = "{\"events\":[1,2,3]}" + Pattern(5000);
  WebRequest request =
      client.Put(Url("/echo"), body, {{"Content-Type", "application/json"}, {"X-Tobin-Tag", "batch-7"}});
  ASSERT_TRUE(PollUntilDone(client, request));
  EXPECT_EQ(request.result(), WebResult::Success);
  // The server answers 201, so success isn't limited to status 200.
  EXPECT_EQ(request.responseCode(), 201);
  EXPECT_EQ(request.body(), "stored");
  const PutSeen seen = LastPut();
  EXPECT_EQ(seen.method, "PUT");
  EXPECT_EQ(seen.body, body);
  EXPECT_EQ(seen.tag, "batch-7");
  EXPECT_EQ(seen.contentType, "application/json");
}

TEST_F(WebClientTest, OfflineFailsNetworkRequestsButStillReadsLocalFiles) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "pack.bin";
  std::ofstream(file, std::ios::binary) << "local bytes";

  WebClient client;
  WebRequest running = client.Get(Url("/stall"));
  // Waits for the single byte that /stall sends, which proves the transfer is really running when
  // the network goes off.
  ASSERT_TRUE(PollUntil(client, [&] { return !running.body().empty(); }));
  client.SetOffline(true);
  EXPECT_TRUE(client.Offline());
  // A running transfer ends at once.
  EXPECT_TRUE(running.isDone());
  EXPECT_EQ(running.result(), WebResult::ConnectionError);
  EXPECT_EQ(running.error(), "network off");

  // A new one ends at the next Poll, like any completion.
  WebRequest fresh = client.Get(Url("/hello"));
  WebRequest local = client.Get(file.string());
  EXPECT_FALSE(fresh.isDone());
  // Both count as active, even though one is bound to fail and the other needs no network.
  EXPECT_EQ(client.Active(), 2u);
  client.Poll();
  EXPECT_EQ(fresh.result(), WebResult::ConnectionError);
  EXPECT_EQ(fresh.error(), "network off");
  EXPECT_EQ(local.result(), WebResult::Success);
  EXPECT_EQ(local.body(), "local bytes");

  // Going offline is not final: the same client must serve new requests after this.
  client.SetOffline(false);
  WebRequest again = client.Get(Url("/hello"));
  ASSERT_TRUE(PollUntilDone(client, again));
  EXPECT_EQ(again.result(), WebResult::Success);
}

TEST_F(WebClientTest, LocalFilesReadThroughTheSameInterfaceAtTheNextPoll) {
  testing_support::TempDir dir;
  const std::string plain = (dir.path() / "levels.bundle").string();
  const std::string spaced = (dir.path() / "my pack%.bundle").string();
  std::ofstream(plain, std::ios::binary) << std::string("pack\0bytes", 10);
  // The explicit length keeps the NUL byte: 4 + 1 + 5 = 10. A plain C string would stop after
  // "pack", and the test would miss a reader that cuts files there.
  std::ofstream(spaced, std::ios::binary) << "spaced";
  // Percent escapes are decoded in file URLs: %20 gives the space and %25 the percent sign of the
  // file name above.
  const std::string spacedUrl = "file://" + (dir.path() / "my%20pack%25.bundle").string();

  struct Case {
    std::string url;
    WebResult result;
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {plain, WebResult::Success, std::string("pack\0bytes", 10), ""},
      {"file://" + plain, WebResult::Success, std::string("pack\0bytes", 10), ""},
      {"file://localhost" + plain, WebResult::Success, std::string("pack\0bytes", 10), ""},
      {spacedUrl, WebResult::Success, "spaced", ""},
      {plain + ".missing", WebResult::ConnectionError, "", "cannot open " + plain + ".missing"},
      {"file://" + dir.path().string(), WebResult::ConnectionError, "", "cannot open " + dir.path().string()},
  };
  WebClient client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WebRequest request = client.Get(c.url);
    EXPECT_FALSE(request.isDone());
    // One Poll is enough for a local file, unlike a network request, which needs many.
    client.Poll();
    ASSERT_TRUE(request.isDone());
    EXPECT_EQ(request.result(), c.result);
    EXPECT_EQ(request.body(), c.body);
    EXPECT_EQ(request.error(), c.error);
    // Local reads borrow HTTP's 200, so callers can check success the same way for both kinds; 0
    // means no response came.
    EXPECT_EQ(request.responseCode(), c.result == WebResult::Success ? 200 : 0);
    EXPECT_EQ(request.downloadProgress(), c.result == WebResult::Success ? 1.0f : 0.0f);
  }
}

TEST_F(WebClientTest, OnDoneRunsOnceFromPollEvenWhenRegisteredLate) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "a.txt";
  std::ofstream(file) << "a";

  WebClient client;
  int networkCalls = 0;
  std::string seenBody;
  WebRequest network = client.Get(Url("/hello"));
  network.OnDone([&](const WebRequest& r) {
    ++networkCalls;
    seenBody = r.body();
  });
  ASSERT_TRUE(PollUntilDone(client, network));
  // Extra polls after the end would show a callback that runs more than once.
  for (int i = 0; i < 5; ++i) client.Poll();
  EXPECT_EQ(networkCalls, 1);
  EXPECT_EQ(seenBody, Pattern(2 * kHalf));

  // Registered on a finished request: not synchronously, but at the next Poll, once.
  int lateCalls = 0;
  network.OnDone([&](const WebRequest&) { ++lateCalls; });
  EXPECT_EQ(lateCalls, 0);
  client.Poll();
  client.Poll();
  EXPECT_EQ(lateCalls, 1);

  // A callback may start the next request; that one completes on a later Poll.
  std::vector<std::string> order;
  // Declared outside the callback, so the second handle is still there after the callback returns.
  WebRequest chained;
  WebRequest first = client.Get(file.string());
  first.OnDone([&](const WebRequest& r) {
    order.push_back("first " + r.body());
    chained = client.Get(file.string());
    chained.OnDone([&](const WebRequest& c) { order.push_back("chained " + c.body()); });
  });
  // Runs the first callback, which starts the chained request. That one must wait for the next
  // Poll, so a chain of callbacks can't keep a single Poll busy without end.
  client.Poll();
  EXPECT_EQ(order, std::vector<std::string>({"first a"}));
  client.Poll();
  EXPECT_EQ(order, std::vector<std::string>({"first a", "chained a"}));

  // Abort ends the request as a connection error and still reports it once.
  int abortedCalls = 0;
  WebRequest aborted = client.Get(Url("/stall"));
  aborted.OnDone([&](const WebRequest&) { ++abortedCalls; });
  // Abort finishes the request at once, with no Poll, but its callback still waits for the next
  // one.
  aborted.Abort();
  EXPECT_TRUE(aborted.isDone());
  EXPECT_EQ(aborted.result(), WebResult::ConnectionError);
  EXPECT_EQ(aborted.error(), "aborted");
  EXPECT_EQ(client.Active(), 0u);
  client.Poll();
  client.Poll();
  EXPECT_EQ(abortedCalls, 1);
}

TEST_F(WebClientTest, HandleOutlivesItsClient) {
  // Declared outside the client's scope, so the handles are read after the client is gone.
  WebRequest finished, running, pending;
  int calls = 0;
  {
    WebClient client;
    finished = client.Get(Url("/hello"));
    ASSERT_TRUE(PollUntilDone(client, finished));
    running = client.Get(Url("/stall"));
    // Makes sure that a transfer is in flight when the client is destroyed; the pending file
    // request below is never polled.
    ASSERT_TRUE(PollUntil(client, [&] { return !running.body().empty(); }));
    // Captures its own handle: the client must break that cycle when it goes.
    running.OnDone([&calls, running](const WebRequest&) { ++calls; });
    pending = client.Get("/no/such/file");
  }
  // A finished request keeps its result and body, so the data can't belong to the client alone.
  EXPECT_EQ(finished.result(), WebResult::Success);
  EXPECT_EQ(finished.body(), Pattern(2 * kHalf));
  for (const WebRequest* r : {&running, &pending}) {
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), WebResult::ConnectionError);
    EXPECT_EQ(r->error(), "web client destroyed");
  }
  // Neither call may reach for the dead client. The count stays 0, so the destructor dropped the
  // earlier callback without running it, and the late one is ignored.
  running.Abort();
  running.OnDone([&calls](const WebRequest&) { ++calls; });
  EXPECT_EQ(calls, 0);

  // A callback may even destroy the client that runs it; the client's other callbacks then never run.
  auto owned = std::make_unique<WebClient>();
  WebRequest first = owned->Get("/no/such/file");
  WebRequest second = owned->Get("/no/such/file/either");
  int ran = 0;
  first.OnDone([&](const WebRequest&) {
    ++ran;
    // Destroys the client while its Poll is still on the stack, so after each callback Poll must
    // not touch its members before it knows the client still exists.
    owned.reset();
  });
  second.OnDone([&](const WebRequest&) { ++ran; });
  owned->Poll();
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(ran, 1);
  // The second request ended together with the client, although its callback never ran.
  EXPECT_TRUE(second.isDone());

  // An empty handle reads as a request that has already failed, so a loop that waits for isDone
  // can't hang on it.
  const WebRequest none;
  EXPECT_TRUE(none.isDone());
  EXPECT_EQ(none.result(), WebResult::ConnectionError);
  EXPECT_EQ(none.body(), "");
}

}  // namespace
}  // namespace engine

// Needs no server. A host other than localhost is refused instead of being read as a local path.
// The %00 decodes to a NUL byte, at which C file calls would cut the path down to /etc/hostname.
TEST(WebClientLocal, FileAddressesOnOtherHostsOrWithNulBytesAreRefused) {
  engine::WebClient client;
  for (const char* url : {"file://evil.example/etc/hostname", "file:///etc/hostname%00.png"}) {
    engine::WebRequest r = client.Get(url);
    // At most three polls; a request still in progress after them fails the check below.
    for (int i = 0; i < 3 && !r.isDone(); ++i) client.Poll();
    EXPECT_EQ(r.result(), engine::WebResult::ConnectionError) << url;
  }
}

