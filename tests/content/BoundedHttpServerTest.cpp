#include "tools/BoundedHttpServer.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "support/SlowClients.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Exchange;
using testing_support::ReadUntilClosed;
using testing_support::SilentClients;
using testing_support::Trickler;
using testing_support::Tricklers;
using testing_support::WaitUntil;

// A server on a free loopback port, listening on its own thread for the test's length.
class BoundedHttpServerTest : public ::testing::Test {
 protected:
  void Start(tools::HttpLimits limits) {
    server_ = std::make_unique<tools::BoundedHttpServer>(limits);
    server_->Get("/small", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("range " + req.get_header_value("Range"), "text/plain");
    });
    // More than the socket buffers of both ends hold, so a client that does not read keeps its
    // worker writing.
    server_->Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(64 << 20, 'x'), "application/octet-stream");
    });
    port_ = server_->Bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    listened_ = std::async(std::launch::async, [this] { return server_->Listen(); });
    ASSERT_TRUE(WaitUntil([&] { return server_->is_running(); }, 10s));
  }
  void TearDown() override {
    if (!server_) return;
    server_->Stop();
    if (listened_.valid()) listened_.wait();
  }
  // Whether Listen() returned within `limit`.
  bool Ended(std::chrono::milliseconds limit) { return listened_.wait_for(limit) == std::future_status::ready; }

  std::unique_ptr<tools::BoundedHttpServer> server_;
  std::future<bool> listened_;
  int port_ = 0;
};

TEST_F(BoundedHttpServerTest, ARequestThatDoesNotArriveWholeInTimeIsAnsweredAndClosed) {
  tools::HttpLimits limits;
  limits.requestTimeout = 1500ms;
  limits.maxHeadBytes = 4096;
  Start(limits);
  SilentClients silent(port_, 1);
  ASSERT_TRUE(silent.AllConnected());
  Trickler trickler(port_, 100ms);  // keeps sending until it is cut off
  // One byte more than a head may have, and no end of it: the server reads it all, then refuses.
  const int huge = testing_support::ConnectLoopback(port_);
  std::string tooLarge = "GET /small HTTP/1.1\r\nX-Big: ";
  tooLarge.resize(limits.maxHeadBytes + 1, 'b');
  ASSERT_EQ(send(huge, tooLarge.data(), tooLarge.size(), MSG_NOSIGNAL), static_cast<ssize_t>(tooLarge.size()));

  // Bounded by the test's patience, far above the request timeout: without a deadline for the whole
  // head the trickler would be answered never.
  EXPECT_EQ(ReadUntilClosed(silent.fds()[0], 20s).rfind("HTTP/1.1 408 Request Timeout\r\n", 0), 0u);
  EXPECT_EQ(ReadUntilClosed(huge, 20s).rfind("HTTP/1.1 431 ", 0), 0u);
  ASSERT_TRUE(WaitUntil([&] { return trickler.cutOff(); }, 20s));
  EXPECT_EQ(trickler.answer().rfind("HTTP/1.1 408 Request Timeout\r\n", 0), 0u) << trickler.answer();
  EXPECT_GT(trickler.linesSent(), 3);
  close(huge);

  // The Range header reaches the handler as it was sent, a malformed one too.
  const std::string answer = Exchange(port_, "GET /small HTTP/1.1\r\nRange: bytes=9-3\r\n\r\n");
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\r\n\r\nrange bytes=9-3"), std::string::npos) << answer;
}

TEST_F(BoundedHttpServerTest, StopEndsWaitingAndAnsweringConnectionsAtOnce) {
  tools::HttpLimits limits;
  limits.requestTimeout = 60s;  // both far beyond the test's patience below
  limits.ioTimeout = 60s;
  Start(limits);
  Tricklers tricklers(port_, 4, 200ms);
  SilentClients silent(port_, 20);
  // Asks for the big answer and never reads it: the worker blocks writing.
  const int stuck = testing_support::ConnectLoopback(port_);
  const std::string get = "GET /big HTTP/1.1\r\n\r\n";
  ASSERT_EQ(send(stuck, get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()));
  ASSERT_TRUE(WaitUntil([&] { return tricklers.AllSent(3); }, 20s));

  server_->Stop();
  EXPECT_TRUE(Ended(20s));
  EXPECT_TRUE(WaitUntil([&] { return tricklers.CutOff() == 4; }, 20s)) << tricklers.CutOff();
  close(stuck);
}

TEST_F(BoundedHttpServerTest, AStopBeforeListeningStillEndsIt) {
  tools::BoundedHttpServer server;
  ASSERT_GT(server.Bind("127.0.0.1", 0), 0);
  server.Stop();
  auto listened = std::async(std::launch::async, [&] { return server.Listen(); });
  const bool ended = listened.wait_for(20s) == std::future_status::ready;
  if (!ended) server.httplib::Server::stop();  // only so that the test can end
  EXPECT_TRUE(ended);
}

}  // namespace
