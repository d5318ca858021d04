/*
 * Drives AssetBundleManager and its DownloadPanel from the outside, against a real HTTP server on
 * loopback whose faults can be switched. A test asks for a level, steps frames until a condition
 * holds, then compares what the callback got, how the panel looks, which packs the server was
 * asked for, what the cache holds and which analytics events were sent. The manager's state is
 * static, so the fixture renews the runtime before a test, and tests that loop over cases renew it
 * or reset the statics themselves. The server and the recording endpoint live as long as the
 * fixture, so their counts and lists add up across such cases.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <fstream>
#include <mutex>
#include <thread>

#include "content/AssetBundleManager.h"
#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "engine/ui/Button.h"
#include "sdk/analytics/Analytics.h"
#include "support/LockedFolder.h"
#include "support/RecordingEndpoint.h"
#include "support/RuntimeFixture.h"
#include "support/TestPacks.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

using testing_support::MakePack;

// The level pack server on loopback, with switchable faults.
class PackServer {
 public:
  // CutShort and Stall both give out about half the body; the first then ends the response, the
  // second keeps the connection open and silent. Corrupt keeps the length and spoils one byte.
  // Slow delivers the whole body with a pause before each chunk, which gives a test time to act
  // during a download.
  enum class Mode { Serve, NotFound, ServerError, CutShort, Stall, Corrupt, Slow };
  // The handler reads this map on a server thread without a lock, so change it only while no
  // request is running.
  std::map<std::string, std::string> packs;
  std::atomic<Mode> mode{Mode::Serve};
  // Counted before the lookup, so requests answered with 404 or 500 count too.
  std::atomic<int> requests{0};

  PackServer() {
    server_.Get(R"(/34/android/([\w.-]+))", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      {
        // httplib runs handlers on its own worker threads while the test thread reads the list
        // through Asked().
        std::lock_guard<std::mutex> lock(askedMutex_);
        asked_.push_back(req.matches[1]);
      }
      auto it = packs.find(req.matches[1]);
      if (it == packs.end() || mode == Mode::NotFound) {
        res.status = 404;
        return;
      }
      // A copy, so that corrupting it leaves the stored pack good for the next request.
      std::string body = it->second;
      switch (mode.load()) {
        case Mode::ServerError: res.status = 500; return;
        // The length is unchanged, so the transfer itself succeeds and the damage can only show
        // when the content is read.
        case Mode::Corrupt: body[body.size() / 2] ^= 0x5a; break;
        case Mode::CutShort:
        case Mode::Stall:
        case Mode::Slow: {
          // The provider runs after this handler has returned, so it holds the mode and the body
          // by value. A test that changes the mode meanwhile does not alter a response already
          // under way.
          Mode m = mode;
          // The full size is announced up front; a response that ends early is therefore short of
          // its declared length, which is how the client can tell.
          res.set_content_provider(body.size(), "application/octet-stream",
                                   [this, body, m](size_t offset, size_t, httplib::DataSink& sink) {
                                     // Four chunks for a body of 100 bytes: 26, 26, 26 and the
                                     // remaining 22. The added 1 keeps the chunk from being zero
                                     // for bodies under four bytes.
                                     size_t chunk = std::min<size_t>(body.size() / 4 + 1, body.size() - offset);
                                     // With 100 bytes the offsets are 0, 26 and 52; the third call
                                     // is past the half, so 52 bytes go out before false breaks
                                     // off the response.
                                     if (m == Mode::CutShort && offset >= body.size() / 2) return false;
                                     if (m == Mode::Stall && offset >= body.size() / 2) {
                                       // Sends nothing more until the test ends.
                                       while (!stopping_) std::this_thread::sleep_for(10ms);
                                       return false;
                                     }
                                     // Four chunks at 60 ms make a download of roughly a quarter
                                     // of a second, long enough to span many frames of RunUntil.
                                     if (m == Mode::Slow) std::this_thread::sleep_for(60ms);
                                     sink.write(body.data() + offset, chunk);
                                     return true;
                                   });
          return;
        }
        default: break;
      }
      res.set_content(body, "application/octet-stream");
    });
    server_.set_keep_alive_max_count(1);  // no idle connection holds up stop()
    // The port is bound before the thread starts, so port_ is set by the time base() is used, and
    // a free port is picked so that parallel runs do not collide.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The constructor then waits for the accept loop to run, so a test cannot send its first
    // request too early.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  // The flag must be set first: a stalled response loops until it sees it, and the join would
  // otherwise wait for that worker forever.
  ~PackServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  // Ends in a slash because the version, platform folder and pack id are appended directly.
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The pack ids asked for, in order of arrival.
  std::vector<std::string> Asked() {
    std::lock_guard<std::mutex> lock(askedMutex_);
    return asked_;
  }

 private:
  // Guards asked_, which is written on server threads and read on the test thread.
  std::mutex askedMutex_;
  std::vector<std::string> asked_;
  httplib::Server server_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  std::thread thread_;
};

using testing_support::RecordingEndpoint;

// GoogleTest builds a new fixture, and so a new server, for each test. Tests that call SetUp()
// again for another case keep the same server, which is why they compare request counts with a
// starting value.
class AssetBundleManagerTest : public testing_support::RuntimeFixture {
 protected:
  PackServer server;
  // Shared with the analytics system, while the test keeps its own handle to read the recorded
  // events.
  std::shared_ptr<RecordingEndpoint> endpoint = std::make_shared<RecordingEndpoint>();
  // This and panel point into the current world; BuildScene sets both again after the world has
  // been cleared.
  AssetBundleManager* manager = nullptr;
  DownloadPanel* panel = nullptr;
  // A callback that received a null level adds "none", so an empty list means that no callback ran
  // at all.
  std::vector<std::string> loaded;  // names of the levels handed to load callbacks

  // GoogleTest calls this once before the first test of the suite, so the SetUp() calls that tests
  // make themselves do not register the kinds again.
  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    RegisterLevelAssetKind();
  }
  testing_support::TempDir appFiles;  // the app's built-in files folder

  void SetUp() override {
    // Assigning straight away would build the new runtime while the old one is still alive;
    // resetting first keeps the two from overlapping.
    runtime.reset();
    runtime = MakeRuntime(appFiles.path());  // a fresh run: every static starts afresh
    // Has to follow the new runtime, whose fresh statics know no endpoint yet.
    Tandem::Analytics::AddEndpoint(endpoint);
    // These contents agree with the pack table in BuildScene. The server does not hold pack-01, so
    // a mistaken request for the built-in pack would fail with 404.
    server.packs = {{"pack-02", MakePack({11, 12})}, {"pack-03", MakePack({21})}};
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before the scene is built.
      std::ofstream(runtime->app.streamingAssetsPath / "pack-01", std::ios::binary) << MakePack({1, 2, 10});
    runtime->web.SetTimeouts(2000, 1);
    BuildScene();
  }
  void TearDown() override { world().Clear(); }
  void BuildScene() {
    auto& w = world();
    engine::World::BuildScope scope(w);
    engine::GameObject* canvas = w.CreateUIObject("canvas", nullptr, engine::RectTransform::Fill());
    // Starts inactive, so tests can take an open panel as proof that the manager opened it.
    engine::GameObject* p = w.CreateUIObject("downloadPanel", canvas, engine::RectTransform::Fill(), false);
    panel = p->AddComponent<DownloadPanel>();
    // The names matter: Tap("btnRetry") finds its target by name.
    auto child = [&](const char* name) { return w.CreateUIObject(name, p, {}); };
    panel->imgNewChapter = child("imgNewChapter");
    panel->progressBarParent = child("progressBarParent");
    panel->btnRetry = child("btnRetry");
    panel->btnRetry->AddComponent<engine::Image>();
    // Captures the fixture rather than the panel, so a click goes to whatever panel is current.
    panel->btnRetry->AddComponent<engine::Button>()->AddListener([this] { panel->BtnRetry(); });
    panel->imgPleaseWait = child("imgPleaseWait");
    panel->imgCheckInternet = child("imgCheckInternet");
    // The image sits on progressBarParent itself, so hiding the parent hides the bar with it.
    panel->imgProgressBar = panel->progressBarParent->AddComponent<engine::Image>();
    panel->txtProgressRate = child("txtProgressRate")->AddComponent<engine::Text>();
    manager = w.CreateObject("assetBundleManager")->AddComponent<AssetBundleManager>();
    manager->downloadPanel = panel;
    manager->levelPackServerUrl = server.base();
    // Each row gives the pack id, whether it is built into the app, and its levels. Built-in
    // pack-01 resolves to a file at version 35, the two others to the server at version 34.
    manager->LevelPackInfos = {{"pack-01", true, {1, 2, 10}}, {"pack-02", false, {11, 12}}, {"pack-03", false, {21}}};
  }
  // A fresh scene and manager, nothing loaded or reported yet (the cache and the server stay).
  void Afresh() {
    AssetBundleManager::ResetStatics();
    world().Clear();
    BuildScene();
    // Tests wait for the first event and then expect exactly one, so an event left from the
    // previous case would end the wait too soon.
    endpoint->custom.clear();
    loaded.clear();
  }
  void Load(int level) {
    AssetBundleManager::LoadLevel(level, [this](LevelSORef l) { loaded.push_back(l ? l->name : "none"); });
  }
  // Steps frames (letting real time pass for the loopback server) until pred holds or 20 s are gone
  // (a stall is noticed within about five seconds of the last bytes; a loaded machine needs margin).
  bool RunUntil(const std::function<bool()>& pred) {
    // The limit is in real time because the server answers in real time, however fast the frames
    // go by.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // The predicate is tested before the first step and then once after each frame. Some tests
    // rely on that to sample the panel or the manager frame by frame.
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Game time moves 0.02 s per frame while the pause below is about 1 ms, so game time can run
      // far ahead of the clock. Compare game delays in frames, not in elapsed time.
      runtime->Step(0.02);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  bool Shown(const engine::Ref<engine::GameObject>& o) const { return o->activeSelf(); }
  bool PanelOpen() const { return panel->gameObject().activeSelf(); }
  // Says nothing about the panel itself, whose own open state is checked with PanelOpen().
  bool ErrorLook() const {
    return Shown(panel->btnRetry) && Shown(panel->imgCheckInternet) && !Shown(panel->imgPleaseWait) &&
           !Shown(panel->progressBarParent);
  }
  // Spelled out by hand instead of asking the manager, so tests that use it as a cache key also
  // check the address the manager builds, for example base() followed by 34/android/pack-02.
  std::string RemoteUrl(const std::string& pack) const { return server.base() + "34/android/" + pack; }
  // Nothing downloads any more: no request of the manager's, none in the web client.
  bool Settled() const { return !AssetBundleManager::activeRequest && runtime->web.Active() == 0; }
  // Keeps the order of logging, so tests can pick out a line by its index.
  std::vector<std::string> Errors(const engine::LogCapture& log) const {
    std::vector<std::string> out;
    for (auto& [severity, text] : log.Lines())
      if (severity == engine::Severity::Error) out.push_back(text);
    return out;
  }
};

}  // namespace

TEST(DownloadPanelText, PercentIsTheIntegerPartAndZeroKeepsTheBarHidden) {
  engine::World world;
  engine::GameObject* p = world.CreateObject("panel");
  auto* panel = p->AddComponent<DownloadPanel>();
  panel->progressBarParent = world.CreateObject("bar", p, false);
  panel->imgProgressBar = panel->progressBarParent->AddComponent<engine::Image>();
  panel->txtProgressRate = world.CreateObject("txt", p)->AddComponent<engine::Text>();
  // The bar was created inactive, and a report of zero has to leave it so while still setting the
  // text.
  panel->UpdateProgressBarValues(0);
  EXPECT_FALSE(panel->progressBarParent->activeSelf());
  EXPECT_EQ(panel->txtProgressRate->text, "0%");
  // 0.999 shows that the percentage is cut, not rounded. 0.01f lies slightly below 0.01: times 100
  // it rounds to exactly 1 in float arithmetic, but stays at 0.99999998 in double and would be cut
  // to 0%.
  struct Row {
    float p;
    const char* text;
  } rows[] = {{0.5f, "50%"}, {0.999f, "99%"}, {1.0f, "100%"}, {0.01f, "1%"}};
  for (auto& r : rows) {
    panel->UpdateProgressBarValues(r.p);
    EXPECT_EQ(panel->txtProgressRate->text, r.text);
    EXPECT_FLOAT_EQ(panel->imgProgressBar->fillAmount, r.p);
  }
  EXPECT_TRUE(panel->progressBarParent->activeSelf());
}

// Level 1 is ready before any load because its pack ships with the app, while level 11 needs a
// pack that is neither in memory nor cached. Level 99 is in no pack and must count as not ready.
TEST_F(AssetBundleManagerTest, AddressesVersionsAndPackLookup) {
  EXPECT_EQ(AssetBundleManager::getLevelPackID(11), "pack-02");
  EXPECT_EQ(AssetBundleManager::getLevelPackID(99), "");
  EXPECT_EQ(AssetBundleManager::getLevelPackVersion("pack-01"), 35);
  EXPECT_EQ(AssetBundleManager::getLevelPackVersion("pack-02"), 34);
  EXPECT_TRUE(AssetBundleManager::IsLevelReady(1));
  EXPECT_FALSE(AssetBundleManager::IsLevelReady(11));
  EXPECT_FALSE(AssetBundleManager::IsLevelReady(99));
}

TEST_F(AssetBundleManagerTest, AddressesFollowThePlatform) {
  manager->levelPackServerUrl = "https://packs.example.com/tobin/";
  manager->localTestServerUrl = "http://127.0.0.1:8080/";
  const std::string builtIn = (runtime->app.streamingAssetsPath / "pack-01").string();
  struct Row {
    const char* platform;
    std::string included, remote;
  } rows[] = {
      {"Android", builtIn, "https://packs.example.com/tobin/34/android/pack-02"},
      {"IPhonePlayer", "file://" + builtIn, "https://packs.example.com/tobin/34/ios/pack-02"},
      {"OSXEditor", "file://" + builtIn, "https://packs.example.com/tobin/34/ios/pack-02"},
      {"LinuxPlayer", builtIn, "https://packs.example.com/tobin/34/ios/pack-02"},
      {"WindowsPlayer", builtIn, "https://packs.example.com/tobin/34/windows/pack-02"},
      {"WindowsEditor", builtIn, "http://127.0.0.1:8080/windows/pack-02"},  // the local test server, no version
  };
  for (auto& r : rows) {
    runtime->device.platform = r.platform;
    EXPECT_EQ(AssetBundleManager::getLevelPackURL("pack-01"), r.included) << r.platform;
    EXPECT_EQ(AssetBundleManager::getLevelPackURL("pack-02"), r.remote) << r.platform;
  }
}

TEST_F(AssetBundleManagerTest, OnAnIphoneTheIncludedPackIsReadAndCachedUnderItsFileAddress) {
  runtime->device.platform = "IPhonePlayer";
  // With the network off, the level can only come from the app's own file.
  runtime->web.SetOffline(true);
  Load(1);
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 1"}));
  const std::string path = (runtime->app.streamingAssetsPath / "pack-01").string();
  EXPECT_TRUE(runtime->cache.IsVersionCached("file://" + path, 35));
  EXPECT_FALSE(runtime->cache.HasEntryFile(path, 35)) << "the key is the address the pack was read from";
}

// A level or pack the table does not name has no address: asking for it could only end in an
// error that no retry mends. Each is refused with an error line, and nothing is requested.
TEST_F(AssetBundleManagerTest, LevelOrPackTheTableDoesNotNameIsRefusedWithoutARequest) {
  engine::LogCapture log(runtime->log);
  // Covers a gap in the table, zero, a negative number and both ends of int, where careless
  // arithmetic on the level number would overflow.
  for (int level : {60, 0, -7, INT_MIN, INT_MAX}) {
    Load(level);
    EXPECT_FALSE(PanelOpen()) << level;
    EXPECT_FALSE(AssetBundleManager::activeRequest.has_value()) << level;
    AssetBundleManager::DownloadLevel(level);
    EXPECT_FALSE(AssetBundleManager::activeRequest.has_value()) << level;
    EXPECT_FALSE(AssetBundleManager::IsLevelReady(level)) << level;
  }
  int handled = 0;
  AssetBundleManager::DownloadLevelPack("pack-99", [&](const std::string&, AssetBundleManager::Bundle) { ++handled; });
  AssetBundleManager::DownloadLevelPack("", nullptr);
  AssetBundleManager::RetryDownload();  // nothing was ever started
  EXPECT_FALSE(AssetBundleManager::IsLevelPackReady("pack-99"));
  // Gives a callback or request that was wrongly queued the time to show itself.
  Frames(10);
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(server.requests, 0);
  EXPECT_TRUE(endpoint->custom.empty()) << "no download_error: nothing was downloaded";
  EXPECT_TRUE(Settled());
  auto errors = Errors(log);
  // Five levels give two lines each, one from Load and one from DownloadLevel, at indices 0 to 9.
  // The two DownloadLevelPack calls add 10 and 11, and the retry adds 12. The readiness queries
  // must log nothing.
  ASSERT_EQ(errors.size(), 13u);
  EXPECT_EQ(errors[0], "level 60 is in no pack of the pack table; it is not loaded");
  EXPECT_EQ(errors[1], "level 60 is in no pack of the pack table; it is not fetched in advance");
  EXPECT_EQ(errors[10], "no pack \"pack-99\" in the pack table; nothing is downloaded");
  EXPECT_EQ(errors[12], "retry: no download has been started, nothing to retry");

  // A refused request leaves the one that waits alone: it is still answered, and closes the panel.
  server.mode = PackServer::Mode::Slow;
  Load(11);
  // Arrives while pack-02 is still downloading. An accepted second load would replace the waiting
  // one; a refused load must not.
  Load(60);
  EXPECT_TRUE(PanelOpen());
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 11"}));
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(server.Asked(), (std::vector<std::string>{"pack-02"}));
}

TEST_F(AssetBundleManagerTest, IncludedPackLoadsWithoutNetworkAndIsCachedAtTheLocalVersion) {
  runtime->web.SetOffline(true);
  Load(10);
  // The panel opens even for a built-in pack, because reading it still takes until a later frame.
  EXPECT_TRUE(PanelOpen());
  EXPECT_FALSE(Shown(panel->imgNewChapter)) << "level 10 is no new chapter";
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 10"}));
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(server.requests, 0);
  EXPECT_TRUE(runtime->cache.IsVersionCached(AssetBundleManager::getLevelPackURL("pack-01"), 35));

  // Already in memory: the callback runs before LoadLevel returns, the panel opens and closes.
  Load(2);
  EXPECT_EQ(loaded.back(), "Level 2");
  EXPECT_FALSE(PanelOpen());
}

TEST_F(AssetBundleManagerTest, RemotePackIsDownloadedWithProgressCachedAndThenReadOffline) {
  server.mode = PackServer::Mode::Slow;
  std::vector<std::string> seen;
  Load(11);
  EXPECT_TRUE(Shown(panel->imgNewChapter));
  EXPECT_TRUE(Shown(panel->imgPleaseWait));
  EXPECT_FALSE(Shown(panel->btnRetry));
  // Samples the text once per frame, and only while the bar is visible, so a text set with the bar
  // hidden does not count as progress.
  ASSERT_TRUE(RunUntil([&] {
    if (panel->progressBarParent->activeSelf()) seen.push_back(panel->txtProgressRate->text);
    return !loaded.empty();
  }));
  EXPECT_EQ(loaded.back(), "Level 11");
  EXPECT_FALSE(seen.empty()) << "progress reached the panel while downloading";
  EXPECT_EQ(server.requests, 1);
  EXPECT_TRUE(AssetBundleManager::IsLevelReady(11));

  // A fresh start of the app: nothing in memory, the network off, the cache serves the pack.
  AssetBundleManager::assetBundles.clear();
  // Levels 11 and 12 share pack-02, so the earlier download has already cached what level 12
  // needs, and the request count must stay at 1.
  runtime->web.SetOffline(true);
  Load(12);
  ASSERT_TRUE(RunUntil([&] { return loaded.size() == 2; }));
  EXPECT_EQ(loaded.back(), "Level 12");
  EXPECT_EQ(server.requests, 1);
}

TEST_F(AssetBundleManagerTest, FailuresShowTheErrorLookLogAndReportThem) {
  struct Case {
    PackServer::Mode mode;
    bool offline;
    const char* errorPart;
    bool refused = false;  // nothing listens at the server's address
  } cases[] = {
      {PackServer::Mode::Serve, false, "Couldn't connect", true},
      {PackServer::Mode::NotFound, false, "404"},
      {PackServer::Mode::ServerError, false, "500"},
      {PackServer::Mode::Serve, true, "network off"},
      {PackServer::Mode::CutShort, false, ""},
      {PackServer::Mode::Stall, false, ""},
      {PackServer::Mode::Corrupt, false, "corrupt"},
  };
  // Afresh keeps the runtime and its cache, so a pack wrongly cached in one case would spoil the
  // next. The last check in the loop rules that out.
  for (auto& c : cases) {
    Afresh();
    server.mode = c.mode;
    // Set on each pass because the web client outlives Afresh; the cases after the offline one
    // need the network back.
    runtime->web.SetOffline(c.offline);
    // Has to come after Afresh, whose BuildScene writes the real server address into the new
    // manager.
    if (c.refused) manager->levelPackServerUrl = "http://127.0.0.1:1/";
    engine::LogCapture log(runtime->log);
    Load(11);
    // The panel is checked without a further step, so the error look must be in place by the end
    // of the frame that sends the event.
    ASSERT_TRUE(RunUntil([&] { return !endpoint->custom.empty(); })) << static_cast<int>(c.mode);
    EXPECT_TRUE(PanelOpen());
    EXPECT_TRUE(ErrorLook()) << static_cast<int>(c.mode);
    EXPECT_TRUE(loaded.empty());
    ASSERT_EQ(endpoint->custom.size(), 1u);
    EXPECT_EQ(endpoint->custom[0].first, "download_error");
    const std::string* error = endpoint->custom[0].second.Find("http_error")->get_if<std::string>();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->find(c.errorPart), std::string::npos) << *error;
    EXPECT_TRUE(log.Contains(*error));
    EXPECT_FALSE(runtime->cache.HasEntryFile(AssetBundleManager::getLevelPackURL("pack-02"), 34)) << "nothing is cached";
  }
}

TEST_F(AssetBundleManagerTest, RetryAfterTheServerIsBackCompletesTheLoadAndClosesThePanel) {
  server.mode = PackServer::Mode::ServerError;
  Load(11);
  ASSERT_TRUE(RunUntil([&] { return ErrorLook(); }));
  server.mode = PackServer::Mode::Serve;
  // Goes through the button's listener to BtnRetry, so the wiring from click to manager is tested
  // as well.
  engine::TapResult tap = Tap("btnRetry");
  EXPECT_TRUE(tap.clicked) << tap.error;
  EXPECT_TRUE(Shown(panel->imgPleaseWait));
  EXPECT_FALSE(Shown(panel->btnRetry));
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 11"}));
  EXPECT_FALSE(PanelOpen());
}

TEST_F(AssetBundleManagerTest, LevelRequestedDuringAPrefetchIsServedWhenItEnds) {
  server.mode = PackServer::Mode::Slow;
  // Level 21 is in pack-03 and level 11 in pack-02, so the load cannot share the running download.
  // It has to be remembered and its own pack fetched once pack-03 is done.
  AssetBundleManager::DownloadLevel(21);  // in advance
  Load(11);                               // while it runs
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 11"}));
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(AssetBundleManager::assetBundles.count("pack-02"), 1u);
}

TEST_F(AssetBundleManagerTest, PrefetchedPackIsUnloadedByTheNextLoadAndReadAgainFromTheCache) {
  Load(1);
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  AssetBundleManager::DownloadLevel(11);
  ASSERT_TRUE(RunUntil([&] { return AssetBundleManager::assetBundles.count("pack-02") == 1; }));
  // The extra handle keeps the bundle object reachable after it leaves the map, so the test can
  // tell a real unload from a mere removal.
  auto prefetched = AssetBundleManager::assetBundles["pack-02"];
  EXPECT_EQ(AssetBundleManager::assetBundles.size(), 2u);
  Load(2);  // pack-01 is in memory: served at once, and the prefetched pack goes
  EXPECT_EQ(AssetBundleManager::assetBundles.size(), 1u);
  EXPECT_FALSE(prefetched->IsLoaded());
  runtime->web.SetOffline(true);
  Load(11);
  ASSERT_TRUE(RunUntil([&] { return loaded.size() == 3; }));
  EXPECT_EQ(loaded.back(), "Level 11");
  // The single request is the prefetch of pack-02; pack-01 is read from the app's files.
  EXPECT_EQ(server.requests, 1) << "read again from the cache";
}

TEST_F(AssetBundleManagerTest, AnotherVersionInTheCacheDoesNotCountAndAnUnreadableEntryIsFetchedAgain) {
  std::string url = RemoteUrl("pack-02");
  // A perfectly good pack, but stored under version 33 while the manager looks for 34.
  runtime->cache.Write(url, 33, MakePack({11, 12}));
  EXPECT_FALSE(AssetBundleManager::IsLevelReady(11));
  runtime->cache.Write(url, 34, "not a pack");
  EXPECT_FALSE(AssetBundleManager::IsLevelReady(11)) << "an entry that does not read as a pack is missing";
  Load(11);
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded.back(), "Level 11");
  EXPECT_EQ(server.requests, 1);
  // The download must have overwritten the unreadable entry under the same address and version.
  auto cached = runtime->cache.Read(url, 34);
  ASSERT_TRUE(cached.has_value());
  EXPECT_NO_THROW(engine::ContentBundle::Read(*cached, "cache"));
}

TEST_F(AssetBundleManagerTest, ProgressReachesThePanelAtMostEveryTenthOfASecond) {
  server.mode = PackServer::Mode::Slow;
  Load(11);
  // Each push to the panel starts the manager's counter again: watch it fall.
  std::vector<int> pushes;
  // The counter grows between pushes and drops at a push, so a smaller value than in the previous
  // frame marks one.
  float last = manager->counter;
  int frame = 0;
  ASSERT_TRUE(RunUntil([&] {
    ++frame;
    if (manager->counter < last) pushes.push_back(frame);
    last = manager->counter;
    return !loaded.empty();
  }));
  // The spacing check below compares neighbours and would pass on a single push without testing
  // anything.
  ASSERT_GE(pushes.size(), 2u) << "a slow download is reported more than once";
  for (size_t i = 1; i < pushes.size(); ++i)
    EXPECT_GE(pushes[i] - pushes[i - 1], 5) << "frames of 0.02 s: five make a tenth of a second";
}

TEST_F(AssetBundleManagerTest, OnlyTheLatestOfTwoLevelRequestsDuringADownloadIsAnsweredOnce) {
  server.mode = PackServer::Mode::Slow;
  Load(12);  // pack-02 downloads
  Load(21);  // another pack, asked for while it runs
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  // Thirty frames are 0.6 s of game time, in which a late answer for level 12 would turn up.
  for (int i = 0; i < 30; ++i) runtime->Step(0.02);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 21"}));
  EXPECT_FALSE(PanelOpen());

  loaded.clear();
  AssetBundleManager::assetBundles.clear();
  // pack-02 must be gone from memory and cache alike, or the next load would be answered without
  // the download that the second request has to overlap.
  runtime->cache.Remove(RemoteUrl("pack-02"), 34);
  Load(11);
  Load(12);  // the same pack
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  for (int i = 0; i < 30; ++i) runtime->Step(0.02);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 12"}));
}

// A level that waits on a download that fails keeps the error look, and the retry fetches that
// level's pack, whichever pack failed: the one running when the level was asked for, or the
// level's own while a fetch in advance was asked for behind it.
TEST_F(AssetBundleManagerTest, LevelWaitingOnAFailedDownloadKeepsTheErrorLookAndRetriesItsOwnPack) {
  struct Case {
    const char* what;
    bool prefetchFirst;
    // In the first case pack-03 fails, then the waiting level's pack-02 is tried and fails too. In
    // the second, pack-02 fails and the queued pack-03 is not requested before the retry.
    std::vector<std::string> askedBeforeRetry;
  } cases[] = {
      {"level asked for during a fetch in advance", true, {"pack-03", "pack-02"}},
      {"fetch in advance asked for during the level's download", false, {"pack-02"}},
  };
  for (auto& c : cases) {
    // A second call on top of the one GoogleTest made, to give each case a new runtime and scene.
    SetUp();
    // Packs cached on disk by the first case must not serve the second.
    std::filesystem::remove_all(runtime->cache.Folder());
    server.mode = PackServer::Mode::ServerError;
    size_t askedAtStart = server.Asked().size();
    auto asked = [&] {
      // The server's list covers the whole test, so the part from before this case is cut off.
      auto all = server.Asked();
      return std::vector<std::string>(all.begin() + static_cast<long>(askedAtStart), all.end());
    };
    if (c.prefetchFirst) AssetBundleManager::DownloadLevel(21);
    Load(11);
    if (!c.prefetchFirst) AssetBundleManager::DownloadLevel(21);
    // Settled() is needed as well, so that the list of packs asked for is complete when it is
    // compared.
    ASSERT_TRUE(RunUntil([&] { return ErrorLook() && Settled(); })) << c.what;
    Frames(10);
    EXPECT_TRUE(PanelOpen()) << c.what;
    EXPECT_TRUE(ErrorLook()) << c.what << ": the player keeps the retry button";
    EXPECT_EQ(asked(), c.askedBeforeRetry) << c.what;
    EXPECT_EQ(endpoint->custom.size(), c.askedBeforeRetry.size()) << c.what << ": one download_error per failed download";

    server.mode = PackServer::Mode::Serve;
    engine::TapResult tap = Tap("btnRetry");
    ASSERT_TRUE(tap.clicked) << c.what << ": " << tap.error;
    ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); })) << c.what;
    EXPECT_EQ(loaded, (std::vector<std::string>{"Level 11"})) << c.what;
    EXPECT_FALSE(PanelOpen()) << c.what;
    std::vector<std::string> expected = c.askedBeforeRetry;
    expected.push_back("pack-02");
    auto all = asked();
    // Only the start of the list is compared: the level's own pack must come first after the
    // retry, and whether other fetches follow is left open.
    ASSERT_GE(all.size(), expected.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(expected.size())), expected) << c.what;
    TearDown();
    // The endpoint outlives the runtime, so its events have to be cleared by hand between cases.
    endpoint->custom.clear();
    loaded.clear();
  }
}

TEST_F(AssetBundleManagerTest, RetryAfterAnInvalidPackLoadsTheLevelAndCachesTheGoodOne) {
  server.mode = PackServer::Mode::Corrupt;
  Load(11);
  ASSERT_TRUE(RunUntil([&] { return ErrorLook() && Settled(); }));
  ASSERT_EQ(endpoint->custom.size(), 1u);
  // The bytes arrived in full, so the error has to come from reading the pack and must name it,
  // unlike a transport error.
  EXPECT_NE(endpoint->custom[0].second.Find("http_error")->get_if<std::string>()->find("invalid level pack pack-02"),
            std::string::npos);
  EXPECT_FALSE(runtime->cache.HasEntryFile(RemoteUrl("pack-02"), 34)) << "an invalid pack is never cached";

  server.mode = PackServer::Mode::Serve;
  engine::TapResult tap = Tap("btnRetry");
  ASSERT_TRUE(tap.clicked) << tap.error;
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 11"}));
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(server.Asked(), (std::vector<std::string>{"pack-02", "pack-02"}));
  EXPECT_TRUE(runtime->cache.IsVersionCached(RemoteUrl("pack-02"), 34));
}

// A cache entry that does not read as a pack and cannot be removed (its folder refuses changes)
// sends the download to the pack's address once per load, never round and round; when the
// address fails too, the error look offers the retry.
TEST_F(AssetBundleManagerTest, UnreadableEntryThatCannotBeRemovedIsFetchedOnceNotEveryFrame) {
  struct Case {
    const char* what;
    bool spoilAfterTheCheck;  // the entry was a good pack when the download began
    PackServer::Mode mode;
  } cases[] = {
      {"spoilt before the load", false, PackServer::Mode::Serve},
      {"spoilt after the check", true, PackServer::Mode::Serve},
      {"spoilt, and the server fails", false, PackServer::Mode::ServerError},
  };
  for (auto& c : cases) {
    SetUp();
    const std::string url = RemoteUrl("pack-02");
    const std::filesystem::path entry = runtime->cache.EntryPath(url, 34);
    ASSERT_TRUE(runtime->cache.Write(url, 34, MakePack({11, 12})));
    // Writes into the entry's file directly, behind the cache's back, as damage on disk would.
    auto spoil = [&] { std::ofstream(entry, std::ios::binary | std::ios::trunc) << "not a pack"; };
    if (!c.spoilAfterTheCheck) spoil();
    server.mode = c.mode;
    // Earlier cases already raised the count, so the checks below use the difference.
    int askedBefore = server.requests;
    engine::LogCapture log(runtime->log);
    // Optional because the folder is locked at different moments: before the load, or just after
    // the load has found the entry good. The spoiling comes first in both.
    std::optional<testing_support::LockedFolder> lock;
    if (!c.spoilAfterTheCheck) lock.emplace(runtime->cache.Folder());
    // Where the system lets the lock have no effect, the entry could be removed after all and the
    // case would prove nothing, so the test is skipped with the reason.
    if (lock && !lock->locked()) GTEST_SKIP() << lock->why();

    Load(11);
    if (c.spoilAfterTheCheck) {
      spoil();  // the read of the entry comes on the next frame
      lock.emplace(runtime->cache.Folder());
      if (!lock->locked()) GTEST_SKIP() << lock->why();
    }
    ASSERT_TRUE(RunUntil([&] { return (!loaded.empty() || ErrorLook()) && Settled(); })) << c.what;
    Frames(10);
    // Counted after the extra frames, so a manager that kept finding the bad entry and fetching
    // again would show more than one.
    EXPECT_EQ(server.requests - askedBefore, 1) << c.what << ": fetched from the address once";
    EXPECT_TRUE(log.Contains("cached pack pack-02 is unreadable and cannot be removed")) << c.what;
    if (c.mode == PackServer::Mode::Serve) {
      EXPECT_EQ(loaded, (std::vector<std::string>{"Level 11"})) << c.what;
      EXPECT_FALSE(PanelOpen()) << c.what;
      EXPECT_TRUE(log.Contains("level pack pack-02 could not be stored in the download cache")) << c.what;
    } else {
      EXPECT_TRUE(loaded.empty()) << c.what;
      EXPECT_TRUE(ErrorLook()) << c.what;
      server.mode = PackServer::Mode::Serve;
      engine::TapResult tap = Tap("btnRetry");
      ASSERT_TRUE(tap.clicked) << c.what << ": " << tap.error;
      ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); })) << c.what;
      EXPECT_EQ(loaded, (std::vector<std::string>{"Level 11"})) << c.what;
      // One failed fetch and one for the retry; the bad entry, still in place, must not add
      // another.
      EXPECT_EQ(server.requests - askedBefore, 2) << c.what;
    }
    // Read from disk without the cache, to show that the lock held and the entry really was in the
    // way throughout.
    std::ifstream in(entry, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a pack") << c.what << ": the folder kept it";
    EXPECT_FALSE(runtime->cache.IsVersionCached(url, 34)) << c.what;
    // Unlock before tidying up, since the next case has to write into this folder again.
    lock.reset();
    TearDown();
    endpoint->custom.clear();
    loaded.clear();
  }
}

// A pack that reads as a bundle but is not one the game can play (the wrong pack's bytes, a level
// missing, a stage without its timelines, a timeline that never ends, too many stages, nothing in
// it, a picture without its sprite) is refused as the content tool refuses it: the error look and
// "download_error", never cached, and the retry fetches it again.
TEST_F(AssetBundleManagerTest, APackFailingTheContentChecksIsRefusedAndNeverCached) {
  using testing_support::MakePackAssets;
  // Returns a reference into the vector, which a later push_back may leave dangling. The cases
  // below therefore add their assets first and look the level up afterwards.
  auto level = [](std::vector<engine::BundleAsset>& assets, const std::string& name) -> json& {
    for (auto& a : assets)
      if (a.name == name) return a.data;
    throw std::runtime_error("no asset " + name);
  };
  // Starts from a good pack of levels 11 and 12 and applies one edit before writing it out, so
  // each fault stands alone.
  auto edited = [](std::function<void(std::vector<engine::BundleAsset>&)> edit, int stages = 1) {
    std::vector<engine::BundleAsset> assets = MakePackAssets({11, 12}, stages);
    edit(assets);
    return engine::ContentBundle::Write(assets);
  };
  // A timeline of one second with no signals, so nothing ever reports its end.
  json endless = {{"name", "Endless"},
                  {"components", {{{"type", "TimelinePlayer"}, {"fields", {{"timeline", {{"duration", 1.0}}}}}},
                                  {{"type", "TimelineEventHandler"}, {"fields", json::object()}}}}};
  // The same template with two end signals at 1.0 s, for the opposite fault: a timeline must end
  // once.
  json twice = endless;
  twice["components"][0]["fields"]["timeline"]["signals"] = {
      {{"time", 1.0}, {"receiver", "TimelineEventHandler.EndIntroAnimation"}},
      {{"time", 1.0}, {"receiver", "TimelineEventHandler.EndIntroAnimation"}}};
  struct Case {
    const char* what;
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"another pack's bytes", MakePack({21}), "Level 11: -: the table lists level 11 in this pack, which does not hold it"},
      {"a level missing", MakePack({11}), "Level 12: -: the table lists level 12"},
      {"no intro", edited([&](auto& a) { level(a, "Level 12")["stages"][0].erase("pdIntro"); }), "Level 12: stages[0].pdIntro: missing"},
      {"a success that never ends", edited([&](auto& a) {
         a.push_back({"Endless", "template", endless});
         level(a, "Level 11")["stages"][0]["pdSuccess"] = "Endless";
       }), "stages[0].pdSuccess: no end signal"},
      {"a fail that ends twice", edited([&](auto& a) {
         a.push_back({"Twice", "template", twice});
         level(a, "Level 11")["stages"][0]["pdFail"] = "Twice";
       }), "stages[0].pdFail: 2 end signals"},
      {"more stages than marks", MakePack({11, 12}, 6), "Level 11: stages: 6 stages, more than the 5 stage marks"},
      {"an empty asset list", engine::ContentBundle::Write({}), "Level 11: -: the table lists level 11"},
      {"a level that is a template", edited([&](auto& a) {
         // Goes by position, so it depends on the order in which MakePackAssets lists its assets.
         // The template added next takes the name Level 12.
         a.erase(a.begin() + 2);
         a.push_back({"Level 12", "template", endless});
       }), "Level 12: kind: is a 'template', not a level"},
      {"a picture without its sprite", edited([&](auto& a) {
         // The new component is reported as components[2], so the fault text expects Intro to have
         // two components already.
         level(a, "Intro")["components"].push_back({{"type", "Image"}, {"fields", {{"sprite", "Gone"}}}});
       }), "Intro: components[2].fields.sprite: no sprite 'Gone' in the pack"},
  };
  for (auto& c : cases) {
    Afresh();
    // Proves that the refusal comes from the content checks, not from a file the reader could not
    // parse.
    ASSERT_NO_THROW(engine::ContentBundle::Read(c.bytes, "served")) << c.what << ": the reader itself takes it";
    // The previous case waited for Settled(), so no request is reading the map now.
    server.packs["pack-02"] = c.bytes;
    Load(11);
    ASSERT_TRUE(RunUntil([&] { return !endpoint->custom.empty() && Settled(); })) << c.what;
    EXPECT_TRUE(ErrorLook()) << c.what;
    EXPECT_TRUE(loaded.empty()) << c.what;
    ASSERT_EQ(endpoint->custom.size(), 1u) << c.what;
    const std::string* error = endpoint->custom[0].second.Find("http_error")->get_if<std::string>();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->find("invalid level pack pack-02: "), std::string::npos) << *error;
    // Fault texts name the asset, then the field path, then the reason, so a match shows that the
    // intended check fired.
    EXPECT_NE(error->find(c.fault), std::string::npos) << c.what << ": " << *error;
    EXPECT_FALSE(runtime->cache.HasEntryFile(RemoteUrl("pack-02"), 34)) << c.what << ": never cached";
    EXPECT_TRUE(AssetBundleManager::assetBundles.empty()) << c.what << ": nor kept in memory";
  }
  // The error look of the last case is still up; repairing the served pack lets its retry succeed
  // without a new load.
  server.packs["pack-02"] = MakePack({11, 12});
  engine::TapResult tap = Tap("btnRetry");
  ASSERT_TRUE(tap.clicked) << tap.error;
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 11"}));
  EXPECT_TRUE(runtime->cache.IsVersionCached(RemoteUrl("pack-02"), 34));
}

// An entry that reads as a bundle but fails the checks (left by an older build, or copied in) is
// evicted at load and the pack fetched again; the good pack then takes its place.
TEST_F(AssetBundleManagerTest, ACachedEntryFailingTheChecksIsEvictedAndFetchedAgain) {
  const std::string url = RemoteUrl("pack-02");
  // A readable bundle at the right address and version, but holding level 21 instead of 11 and 12,
  // so only a check against the table can reject it.
  ASSERT_TRUE(runtime->cache.Write(url, 34, MakePack({21})));
  engine::LogCapture log(runtime->log);
  Load(12);
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty() && Settled(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 12"}));
  EXPECT_EQ(server.Asked(), (std::vector<std::string>{"pack-02"}));
  EXPECT_TRUE(log.Contains("cached pack pack-02 is unreadable, fetching it again"));
  std::optional<std::string> cached = runtime->cache.Read(url, 34);
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(engine::ContentBundle::Read(*cached, "cache")->KindOf("Level 12"), "level") << "the good pack replaced it";
  EXPECT_TRUE(endpoint->custom.empty()) << "no download error: the player never saw one";
}

// The app's own pack comes from its files whatever the cache holds under its address: a pack
// copied over that entry would otherwise stand in for the shipped levels for good.
TEST_F(AssetBundleManagerTest, TheBuiltInPackIsReadFromTheAppsFilesNeverFromTheCache) {
  runtime->web.SetOffline(true);
  const std::string url = AssetBundleManager::getLevelPackURL("pack-01");
  // The first entry has level 1 with three stages, the second lacks it entirely. Reading the cache
  // would thus give 3 stages, or no level, instead of 1.
  for (const std::string& entry : {MakePack({1, 2, 10}, 3), MakePack({5})}) {
    Afresh();
    ASSERT_TRUE(runtime->cache.Write(url, 35, entry));
    std::vector<std::size_t> stages;
    // Uses its own callback because the names collected by Load would be the same from either
    // source; the number of stages tells them apart, with 0 for a null level.
    AssetBundleManager::LoadLevel(1, [&](LevelSORef l) { stages.push_back(l ? l->stages.size() : 0); });
    ASSERT_TRUE(RunUntil([&] { return !stages.empty() && Settled(); }));
    EXPECT_EQ(stages, (std::vector<std::size_t>{1})) << "level 1 as the app's file has it: one stage";
    EXPECT_FALSE(PanelOpen());
  }
}

// A pack in memory that lacks the level asked for (it no longer matches the table) hands no one a
// null level: the error look stays, and the retry fetches the pack again.
TEST_F(AssetBundleManagerTest, APackInMemoryWithoutTheLevelHandsOverNoNullLevel) {
  // Put straight into memory, because the checks on a download would refuse a pack without level
  // 12.
  AssetBundleManager::assetBundles["pack-02"] = engine::ContentBundle::Read(MakePack({11}), "memory");
  Load(12);
  Frames(3);
  EXPECT_TRUE(loaded.empty()) << "no callback with a null level";
  EXPECT_TRUE(ErrorLook());
  ASSERT_EQ(endpoint->custom.size(), 1u);
  EXPECT_EQ(endpoint->custom[0].first, "download_error");
  engine::TapResult tap = Tap("btnRetry");
  ASSERT_TRUE(tap.clicked) << tap.error;
  // Nothing is cached for pack-02, so the retry has to fetch it from the server and replace the
  // copy in memory.
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level 12"}));
}
