// Web requests over loopback: 100 GETs of a 64 KiB body through one client, polled as a frame
// loop would. Arg = how many are in flight at once. Kept at or below 4: the packaged cpp-httplib
// listens with a backlog of 5, so more simultaneous connects get their SYNs dropped and the run
// measures the kernel's 1 s retransmit instead of the client.
// "per_request" is the wall time of one request's share of the batch.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/WebClient.h"

namespace {

constexpr int kRequests = 100;

class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Get("/body", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/body"; }
  bool ok() const { return port_ > 0; }

 private:
  std::string body_ = std::string(64 * 1024, 'x');
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

void BM_WebClientLoopbackGet64KiB(benchmark::State& state) {
  LoopbackServer server;
  if (!server.ok()) {
    state.SkipWithError("cannot bind a loopback port");
    return;
  }
  const size_t inFlight = static_cast<size_t>(state.range(0));
  engine::WebClient client;
  const std::string url = server.Url();
  int failures = 0;
  for (auto _ : state) {
    std::vector<engine::WebRequest> requests;
    int started = 0;
    while (started < kRequests || client.Active() > 0) {
      while (started < kRequests && client.Active() < inFlight) {
        requests.push_back(client.Get(url));
        ++started;
      }
      client.Poll();
    }
    for (const auto& r : requests) failures += r.result() == engine::WebResult::Success ? 0 : 1;
  }
  if (failures > 0) state.SkipWithError("some requests failed");
  state.SetItemsProcessed(state.iterations() * kRequests);
  state.counters["per_request"] =
      benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WebClientLoopbackGet64KiB)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One download as the game fetches a pack, from the address in TOBIN_BENCH_DOWNLOAD_URL (bench/run.sh
// serves a 1 MB file with `tobin packserver` and times curl on the same address beside it); skipped
// without one. Polled as a frame loop would.
void BM_WebClientDownload(benchmark::State& state) {
  const char* url = std::getenv("TOBIN_BENCH_DOWNLOAD_URL");
  if (url == nullptr || *url == '\0') {
    state.SkipWithError("set TOBIN_BENCH_DOWNLOAD_URL");
    return;
  }
  engine::WebClient client;
  std::size_t bytes = 0;
  for (auto _ : state) {
    engine::WebRequest request = client.Get(url);
    while (client.Active() > 0) client.Poll();
    if (request.result() != engine::WebResult::Success) {
      state.SkipWithError("the download failed");
      return;
    }
    bytes = request.body().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WebClientDownload)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
