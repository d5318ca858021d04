// What a download may bring: a body is capped while it streams (by the size the server announces
// and by the bytes that arrive), and a transfer slower than the floor fails like a stalled one.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/services/WebClient.h"
#include "support/TempDir.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

class LimitsServer {
 public:
  LimitsServer() {
    // Sends for as long as anyone reads.
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(64 << 10, 'x');
        return !stopping_ && sink.write(chunk.data(), chunk.size());
      });
    });
    // Announces 10 MiB.
    server_.Get("/announced", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(10 << 20, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
        const std::string chunk(4096, 'y');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // Two bytes every 100 ms: far below any usable speed, but never silent.
    server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(100ms);
        return !stopping_ && sink.write("ab", 2);
      });
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  }
  ~LimitsServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  std::thread thread_;
};

bool PollUntilDone(WebClient& client, const WebRequest& request, std::chrono::seconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!request.isDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    client.Poll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace

// Before, an endless body grew in memory until the allocator gave up.
TEST(WebClientLimits, ABodyPastItsLimitEndsTheRequestWhileItStreams) {
  LimitsServer server;
  WebClient client;
  constexpr size_t kLimit = 1 << 20;
  for (const char* path : {"/endless", "/announced"}) {
    SCOPED_TRACE(path);
    WebRequest request = client.Get(server.Url(path), {}, kLimit);
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_EQ(request.result(), WebResult::ConnectionError);
    EXPECT_EQ(request.error(), "the response is larger than the limit of 1048576 bytes");
    EXPECT_LE(request.body().size(), kLimit);
  }
  // The limit holds for a local file too, and a file within it still reads.
  testing_support::TempDir dir;
  const auto file = dir.path() / "pack";
  std::ofstream(file, std::ios::binary) << std::string(100, 'z');
  WebRequest over = client.Get(file.string(), {}, 99);
  WebRequest within = client.Get(file.string(), {}, 100);
  ASSERT_TRUE(PollUntilDone(client, over));
  ASSERT_TRUE(PollUntilDone(client, within));
  EXPECT_EQ(over.result(), WebResult::ConnectionError);
  EXPECT_NE(over.error().find("is 100 bytes, over the limit of 99 bytes"), std::string::npos) << over.error();
  EXPECT_EQ(within.result(), WebResult::Success);
  EXPECT_EQ(within.body(), std::string(100, 'z'));
}

// Before, a body trickling at 20 bytes a second passed the 1 byte/s stall check for ever.
TEST(WebClientLimits, ATransferSlowerThanTheFloorFails) {
  LimitsServer server;
  WebClient client;
  client.SetTimeouts(2000, 2);
  WebRequest request = client.Get(server.Url("/trickle"));
  ASSERT_TRUE(PollUntilDone(client, request)) << "the trickle was still taken after 30 s";
  EXPECT_EQ(request.result(), WebResult::ConnectionError);
  EXPECT_NE(request.error().find("too slow"), std::string::npos) << request.error();
}

}  // namespace engine
