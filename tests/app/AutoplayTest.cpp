// The bot: it leaves each level as a player does, and gives up on a pack that cannot be loaded.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/Autoplay.h"
#include "engine/services/PrefsStore.h"
#include "RunTobin.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::RunTobin;

namespace {

const fs::path kAssets = fs::path(TOBIN_BINARY_DIR) / "assets";

// A loopback port that refuses connections: bound, never listening, held for the test's length so
// nobody else takes it.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Answers every pack request with bytes that are not a pack, and counts the requests.
class CorruptPackServer {
 public:
  std::atomic<int> requests{0};
  CorruptPackServer() {
    server_.set_keep_alive_max_count(1);
    server_.Get(R"(/34/android/([\w-]+))", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content("TOBINPAK but not really a pack", "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~CorruptPackServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A data folder whose player has passed the ten built-in levels: the next one needs pack-02.
void PassTenLevels(const fs::path& dataDir) {
  engine::PrefsStore prefs(dataDir / "prefs.sqlite");
  prefs.SetInt("level", 10);
}

// One level of right answers in `dataDir`, with the shipped assets.
app::AutoplayOptions OneLevel(const fs::path& dataDir) {
  app::AutoplayOptions o;
  o.app.dataDir = dataDir;
  o.app.assetsDir = kAssets;
  o.levels = 1;
  o.wrongAnswerRate = 0;
  return o;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace

TEST(Autoplay, EachRunLeavesItsLastLevelSoTheNextRunPlaysTheFollowingOne) {
  testing_support::TempDir data;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    app::AutoplayOptions o;
    o.app.dataDir = data.path();
    o.app.assetsDir = kAssets;
    o.levels = 1;
    o.wrongAnswerRate = 0;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunAutoplay(o, out, err), 0) << err.str() << out.str();
    EXPECT_NE(out.str().find("level " + std::to_string(run) + " passed (1/1)"), std::string::npos) << out.str();
  }
  engine::PrefsStore prefs(data.path() / "prefs.sqlite");
  EXPECT_EQ(prefs.GetInt("level"), 3);
}

// The bot reaches the game only by taps: with the meter empty the menu has no start button, so the
// bot declines the refill advert and waits (on its own real clock, moved with the game's frames)
// until a unit comes back, without that wait counting against the level's time limit.
TEST(Autoplay, WithTheMeterEmptyTheBotWaitsOnTheMenuForARefill) {
  testing_support::TempDir data;
  {
    engine::PrefsStore prefs(data.path() / "prefs.sqlite");
    prefs.SetInt("currentAmountOfEnergy", 0);
  }
  app::AutoplayOptions o;
  o.app.dataDir = data.path();
  o.app.assetsDir = kAssets;
  o.levels = 1;
  o.wrongAnswerRate = 0;
  o.maxSecondsPerLevel = 120;
  std::ostringstream out, err;
  ASSERT_EQ(app::RunAutoplay(o, out, err), 0) << err.str() << out.str();
  const std::string text = out.str();
  const std::size_t waited = text.find("out of energy, waiting on the menu for a refill");
  ASSERT_NE(waited, std::string::npos) << text;
  EXPECT_LT(waited, text.find("level 1 stage 1")) << text;
  EXPECT_NE(text.find("level 1 passed (1/1)"), std::string::npos) << text;
  const std::size_t played = text.find(" s of game time");
  const std::size_t number = text.find_last_of(' ', played - 1) + 1;
  EXPECT_GE(std::stoi(text.substr(number, played - number)), 300) << "a unit comes back after five minutes";
  engine::PrefsStore prefs(data.path() / "prefs.sqlite");
  EXPECT_EQ(prefs.GetInt("level"), 1);
  EXPECT_EQ(prefs.GetInt("currentAmountOfEnergy"), 1) << "the refilled unit, not spent by a level passed without a fail";
}

TEST(Autoplay, GivesUpOnAPackAfterFiveTriesWithAGrowingWait) {
  struct Case {
    const char* name;
    std::function<std::string()> start;  // starts the server and returns its address
    std::string lastError;
  };
  std::unique_ptr<RefusingPort> down;
  std::unique_ptr<CorruptPackServer> corrupt;
  const Case cases[] = {
      {"server down", [&] { return (down = std::make_unique<RefusingPort>())->url(); }, "Couldn't connect"},
      {"corrupt pack", [&] { return (corrupt = std::make_unique<CorruptPackServer>())->url(); },
       "invalid level pack pack-02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir data;
    PassTenLevels(data.path());
    std::string url = c.start();
    ProgramRun r = RunTobin({"autoplay", "--levels", "1", "--data-dir", data.path().string(), "--assets",
                             kAssets.string(), "--pack-server", url});
    EXPECT_EQ(r.status, 1) << r.err << r.out;
    EXPECT_EQ(r.ErrLines(), 1u) << r.err;
    EXPECT_NE(r.err.find("tobin autoplay: level pack pack-02 could not be loaded from " + url +
                         "34/android/pack-02 after 5 tries; last error: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.lastError), std::string::npos) << r.err;
    EXPECT_EQ(Count(r.out, "download of pack-02 failed"), 5u) << r.out;
    const std::string waits[] = {"retrying in 1 s", "retrying in 2 s", "retrying in 4 s", "retrying in 8 s", "giving up"};
    std::size_t at = 0;
    for (const auto& w : waits) {
      at = r.out.find(w, at);
      ASSERT_NE(at, std::string::npos) << w << " missing, in order, in\n" << r.out;
    }
    std::size_t played = r.out.find(" s of game time");
    ASSERT_NE(played, std::string::npos) << r.out;
    std::size_t number = r.out.find_last_of(' ', played - 1) + 1;
    EXPECT_GE(std::stoi(r.out.substr(number, played - number)), 15) << "the retries wait 1 + 2 + 4 + 8 s of game time";
    EXPECT_LE(Count(r.out, "[ERROR]"), 2u) << "an error repeated on every try is printed once\n" << r.out;
    EXPECT_LT(Count(r.out, "\n"), 20u) << r.out;
  }
  ASSERT_TRUE(corrupt);
  EXPECT_EQ(corrupt->requests.load(), 5) << "five downloads in all, the first and four retries";
}

// An energy reference time far in the future (a damaged or edited file) once held the meter empty
// for good, and the bot waited on the menu for ever. It is range-checked where it is read: more
// than a day ahead of the clock, the refill counts from now, and the log says so.
TEST(Autoplay, AnEnergyReferenceFarInTheFutureIsReadAsNow) {
  testing_support::TempDir data;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  const std::int64_t farAhead = now.count() + std::int64_t{10} * 365 * 24 * 3600;
  {
    engine::PrefsStore prefs(data.path() / "prefs.sqlite");
    prefs.SetInt("currentAmountOfEnergy", 0);
    prefs.SetInt64("lastEnergyEarned", farAhead);
  }
  app::AutoplayOptions o = OneLevel(data.path());
  o.maxSecondsPerLevel = 120;
  std::ostringstream out, err;
  ASSERT_EQ(app::RunAutoplay(o, out, err), 0) << err.str() << out.str();
  EXPECT_NE(out.str().find("level 1 passed (1/1)"), std::string::npos) << out.str();
  std::ifstream log(data.path() / "tobin.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("lastEnergyEarned is " + std::to_string(farAhead) + ", more than 86400 s after the clock's"),
            std::string::npos) << text;
  engine::PrefsStore prefs(data.path() / "prefs.sqlite");
  EXPECT_LT(prefs.GetInt64("lastEnergyEarned"), farAhead);
}

// A reference within a day ahead is a clock set back, which the refill waits out as the game
// does, and so does the bot, whose own wait stops only past a day and a few periods.
TEST(Autoplay, TheBotWaitsOutAClockSetBackByADay) {
  testing_support::TempDir data;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  {
    engine::PrefsStore prefs(data.path() / "prefs.sqlite");
    prefs.SetInt("currentAmountOfEnergy", 0);
    prefs.SetInt64("lastEnergyEarned", now.count() + 24 * 3600);
  }
  app::AutoplayOptions o = OneLevel(data.path());
  o.step = 1;  // coarse frames: the wait is a day of game time
  std::ostringstream out, err;
  ASSERT_EQ(app::RunAutoplay(o, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("level 1 passed (1/1)"), std::string::npos) << out.str();
  engine::PrefsStore prefs(data.path() / "prefs.sqlite");
  EXPECT_GE(prefs.GetInt64("lastEnergyEarned"), now.count() + 24 * 3600) << "the reference was kept, not reset";
}
