#include "window/PlaySession.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <random>
#include <ostream>
#include <stdexcept>
#include <sstream>
#include <thread>

#include "app/HeadlessDriver.h"
#include "engine/base/FileBytes.h"
#include "window/RendererChoice.h"
#include "window/SameLook.h"
#include "core/StageManager.h"
#include "engine/base/WorkerPool.h"
#include "engine/render/Input.h"
#include "engine/render/SceneView.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "sdk/analytics/Analytics.h"

namespace app::window {

namespace {

// Before the first frame shows, the game runs at most this many steps for the level to come up.
constexpr int kMaxStartSteps = 120;
// The tester's clock key moves the real clock by one energy refill period.
constexpr double kClockKeySeconds = 300;

// TOBIN_PLAY_VERBOSE=1: the milliseconds since the process began and the resident memory at each
// start-up stage, on the error stream, in the floor's words, so a start can be compared stage by
// stage (the stages of the starting thread interleave with the window's). Started by `tobin play`,
// the process began as that one (TOBIN_PLAY_STARTED: its start on the steady clock, in nanoseconds).
std::chrono::steady_clock::time_point ProcessStart() {
  const auto now = std::chrono::steady_clock::now();
  const char* started = std::getenv("TOBIN_PLAY_STARTED");
  if (started == nullptr) return now;
  char* end = nullptr;
  const long long ns = std::strtoll(started, &end, 10);
  const std::chrono::steady_clock::time_point at{std::chrono::nanoseconds(ns)};
  // Only a start a moment ago counts: a value left in the environment of a later run does not.
  return *end == '\0' && at <= now && now - at < std::chrono::seconds(10) ? at : now;
}
const auto kProcessStart = ProcessStart();
void Stage(const char* what) {
  static const bool verbose = std::getenv("TOBIN_PLAY_VERBOSE") != nullptr;
  if (!verbose) return;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  std::fprintf(stderr, "stage %-16s %8.2f ms %6ld KB\n", what, ms, resident * 4);
}

}  // namespace

PlaySession::PlaySession(PlayOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), pacer_(options_.step), audio_(err) {
  if (!options_.seed) {
    std::random_device os;
    options_.seed = (static_cast<std::uint64_t>(os()) << 32) | os();
  }
  dataDir_ = options_.dataDir ? *options_.dataDir : engine::DefaultDataDir();
  assetsDir_ = options_.assetsDir ? *options_.assetsDir : DefaultAssetsDir();
  if (options_.script) {
    const engine::FileContents text = engine::ReadRegularFile(*options_.script, kMaxScriptBytes);
    if (!text.whole)
      throw std::runtime_error(text.refused.empty() ? "--script: cannot read '" + options_.script->string() + "'"
                                                    : "--script: '" + options_.script->string() + "' " + text.refused);
    std::istringstream in(text.bytes);
    script_ = std::make_unique<PlayScript>(in);
  }
  Stage("main");
  // The window's size and title come from the device profile; the app reads the same file.
  device_ = options_.deviceFile ? engine::DeviceProfile::Load(*options_.deviceFile) : engine::DeviceProfile::DefaultAndroidPhone();
  // The app starts (runs until its level shows, and has the first frame's pictures decoded) on a
  // helper thread while this one starts SDL and opens the window, which mostly waits on the graphics
  // driver. Nothing is shared while both run: the app touches no SDL video and the window none of
  // the app; after the join the app belongs to this thread alone, as everywhere else.
  std::exception_ptr appFailure;
  const double expectedScale = options_.scale ? *options_.scale : 0.4;
  const PhoneView expected(static_cast<float>(device_.screenWidth), static_cast<float>(device_.screenHeight),
                           static_cast<int>(std::lround(device_.screenWidth * expectedScale)),
                           static_cast<int>(std::lround(device_.screenHeight * expectedScale)));
  fonts_ = std::make_unique<FontLibrary>();
  // The workers that read the first pack start now, while nothing else is busy (WorkerPool.h).
  engine::WorkerPool::Shared();
  SdlLibrary::PrepareProcess();
  ChooseRenderer();
  // The two starting threads each grow the heap by megabytes; grown a page at a time, every step
  // is a change of the address space that the other thread's page faults queue behind (the window's
  // start was 8 ms longer beside the app's than alone). Growing in steps of 8 MiB of address space
  // costs no memory until it is touched.
  mallopt(M_TOP_PAD, 8 << 20);
  // No fast bins: the first pack's parse frees a hundred thousand small nodes, and with fast bins
  // they all wait for the next large free in that arena to be merged, which was the app's thread
  // taking the read-ahead bundle and freeing its 1.5 MB of bytes: 6 ms spent in malloc_consolidate
  // on the start's critical path. Freed small blocks now merge as they go (the thread caches stay).
  mallopt(M_MXFAST, 0);
  std::thread starter([this, &appFailure, expected] {
    try {
      StartApp();
      Stage("app started");
      if (!script_) RunUntilTheLevelShows();
      // Reading the level's pack leaves megabytes of parsed text behind; handed back now, they do
      // not add to the window's own start-up, which is under way on the other thread.
      malloc_trim(0);
      Stage("level shown");
      DecodeAhead(expected);
      Stage("pictures decoded");
    } catch (...) {
      appFailure = std::current_exception();
    }
  });
  struct Joined {
    std::thread& thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } joined{starter};
  std::string error;
  if (!sdl_.Start(error)) throw std::runtime_error(error);
  Stage("SDL_Init");
  window_.Open(device_, options_.scale, *fonts_, assetsDir_, [this](const std::string& e) { err_ << "tobin play: " << e << "\n"; });
  Stage("window");
  starter.join();
  if (appFailure) std::rethrow_exception(appFailure);
  for (auto& [sprite, picture] : decodedAhead_) window_.scene().sprites().Adopt(sprite, std::move(picture));
  decodedAhead_.clear();
  Stage("app joined");
  window_.Fit(app_->world().screen());
  audio_.SetMuted(options_.mute);
  host_ = std::make_unique<SessionScriptHost>(*app_, *realClock_, options_.step, audio_, recording_, capture_, out_);
  if (options_.watch) watch_ = std::make_unique<SessionWatch>(options_, assetsDir_);
}

PlaySession::~PlaySession() {
  End();
  // Reset, not left to the member's destructor: the app's last journal lines find app_ empty
  // rather than an app half taken down.
  app_.reset();
}

void PlaySession::StartApp() {
  std::error_code ec;
  const bool fresh = !std::filesystem::exists(dataDir_, ec) || std::filesystem::is_empty(dataDir_, ec);
  recording_.Start(options_, dataDir_, fresh);
  // The real clock is the driver's kind: set at the start, moved on purpose (here by real time in
  // whole seconds, each move recorded), so a recording replays against the same dates.
  realClock_ = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
  events_ = std::make_shared<EventLog>([this] { return app_ ? app_->world().clock().unscaledTime() : 0.0; });
  AppOptions a;
  a.dataDir = dataDir_;
  a.assetsDir = assetsDir_;
  a.deviceFile = options_.deviceFile;
  a.packServer = options_.packServer;
  a.seed = *options_.seed;
  a.logToStderr = true;
  a.realClock = realClock_;
  a.onRuntimeStarted = [this](engine::Runtime& runtime) {
    Tandem::Analytics::AddEndpoint(std::make_shared<EventLog::Endpoint>(events_));
    if (options_.onRuntimeStarted) options_.onRuntimeStarted(runtime);
  };
  a.journal = [this](const platform::Journal::Line& line) {
    events_->AddJournal(line);
    advert_.Note(line, app_ ? app_->world().clock().unscaledTime() : 0.0);
    if (options_.journal) options_.journal(line);
  };
  app_ = std::make_unique<App>(std::move(a));
}

// The first frame shows the menu, not the loader: the game runs its first steps (as many as the
// level takes to come up) before anything is shown.
void PlaySession::RunUntilTheLevelShows() {
  for (int i = 0; i < kMaxStartSteps; ++i) {
    auto* stages = app_->world().FindObjectOfType<StageManager>();
    if (stages && stages->currentLevelSO) return;
    if (!app_->loop().Step(options_.step)) return;
    recording_.Frames(1);
  }
}

// The pictures of the first frame, decoded on the starting thread while the window opens, at the
// size the window is expected to draw them (the cache makes them again should it draw them larger),
// and the font faces of its labels opened (the window's thread uses no SDL_ttf meanwhile). Setting
// the labels' texts there as well made the start longer, not shorter.
void PlaySession::DecodeAhead(const PhoneView& expected) {
  struct Wanted {
    engine::SpriteRef sprite;
    float width = 0, height = 0;  // the largest it is drawn
  };
  std::map<const void*, Wanted> pictures;  // one decode per picture
  for (const engine::DrawItem& item : engine::SceneView(app_->world()).Build().items) {
    if (item.alpha <= 0) continue;
    // The faces the labels are set in are opened here too; their texts are set by the first frame.
    if (const auto* text = std::get_if<engine::TextDraw>(&item.content)) {
      if (std::optional<RunLook> look = RunFor(item, *text, expected)) fonts_->Get(look->face, look->pixelSize);
      continue;
    }
    const auto* image = std::get_if<engine::ImageDraw>(&item.content);
    if (!image || !image->sprite || (!image->sprite->png && image->sprite->file.empty())) continue;
    const float pixels = expected.scale() * item.transform.ScaleFactor();
    Wanted& wanted = pictures[image->sprite->png ? static_cast<const void*>(image->sprite->png.get()) : image->sprite.get()];
    wanted.sprite = image->sprite;
    wanted.width = std::max(wanted.width, item.rect.width * pixels);
    wanted.height = std::max(wanted.height, item.rect.height * pixels);
  }
  for (const auto& [key, wanted] : pictures)
    decodedAhead_.emplace_back(wanted.sprite, DecodePicture(*wanted.sprite, assetsDir_, wanted.width, wanted.height));
}

bool PlaySession::Frame() {
  if (ended_) return false;
  const std::optional<double> elapsed = pacer_.BeginFrame();
  if (elapsed) overlays_.FrameTook(*elapsed);

  SDL_Event event;
  while (!ended_ && SDL_PollEvent(&event)) HandleEvent(event);
  if (ended_) return false;

  if (script_) {
    const std::optional<int> steps = script_->Advance(*host_);
    if (!steps) {
      End();
      return false;
    }
    for (int i = 0; i < *steps; ++i)
      if (app_->loop().Step(options_.step)) recording_.Frames(1);
  } else {
    Advance(elapsed.value_or(0));
  }
  if (watch_) watch_->Poll(pacer_.Now(), *app_, recording_, [this](std::string text) { Show(std::move(text)); }, err_);

  audio_.Update(app_->runtime().volume.value(), app_->phone().ads.IsShowing());

  engine::SceneView(app_->world()).Build(next_);
  // A frame that looks like the one on screen is not drawn again: the window keeps showing it.
  const bool viewChanged = window_.TakeChanged();
  const bool redraw = options_.redraw || presented_ == 0 || viewChanged || capture_.Pending() || OverlaysShown() ||
                      !SameLook(next_, list_);
  if (!redraw) {
    ++presented_;
    if (options_.frames && presented_ >= *options_.frames) End();
    return !ended_;
  }
  std::swap(list_, next_);
  ++drawn_;
  Draw();
  if (std::optional<FrameCapture::Saved> saved = capture_.Take(window_.renderer())) host_->Saved(*saved);
  window_.Present();
  if (++presented_ == 1) {
    Stage("first present");
    // Sound comes after the first frame: opening a device can take longer than the whole start.
    audio_.FirstFrameShown();
  }
  if (options_.frames && presented_ >= *options_.frames) End();
  return !ended_;
}

// Real time becomes whole steps of the game at the window's step and whole seconds of the real
// clock (FramePacer); no steps while the app is paused or quitting, no clock while it is paused.
void PlaySession::Advance(double realSeconds) {
  engine::FrameLoop& loop = app_->loop();
  if (!loop.paused()) {
    if (const double whole = pacer_.ClockSecondsDue(realSeconds); whole > 0) {
      realClock_->Advance(std::chrono::duration<double>(whole));
      recording_.Clock(whole);
    }
  }
  if (loop.paused() || loop.quitting()) return;
  const int run = pacer_.StepsDue(realSeconds);
  int ran = 0;
  while (ran < run && loop.Step(options_.step)) ++ran;
  recording_.Frames(ran);
}

void PlaySession::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: End(); break;
    case SDL_KEYDOWN:
      if (!event.key.repeat) HandleKey(event.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) Click(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      break;
    case SDL_MOUSEMOTION: overlays_.MouseAt(engine::Vec2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}); break;
    case SDL_MOUSEWHEEL: overlays_.Wheel(event.wheel.y); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_.Fit(app_->world().screen());
      // The window system may have lost what was shown.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED) window_.MarkChanged();
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) overlays_.MouseAt(std::nullopt);
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) End();
      break;
    default: break;
  }
}

void PlaySession::HandleKey(SDL_Keycode key) {
  if (overlays_.HandleKey(key)) return;
  switch (key) {
    case SDLK_ESCAPE: End(); break;
    case SDLK_m: Show(audio_.ToggleMute() ? "sound on" : "sound off"); break;
    case SDLK_t:
      if (std::string error = host_->MoveClock(kClockKeySeconds); error.empty()) Show("real clock +300 s");
      else Show(error);
      break;
    case SDLK_1: ApplyAdPolicy("watch"); break;
    case SDLK_2: ApplyAdPolicy("close-early"); break;
    case SDLK_3: ApplyAdPolicy("late-reward 2"); break;
    case SDLK_4: ApplyAdPolicy("fail"); break;
    case SDLK_5: ApplyAdPolicy("none"); break;
    case SDLK_F12: {
      const std::string file = "tobin-" + std::to_string(app_->world().clock().frameCount()) + ".png";
      capture_.RequestScreenshot(file);
      Show("saving " + file);
      break;
    }
    default: break;
  }
}

void PlaySession::ApplyAdPolicy(const std::string& policy) {
  if (std::string error = host_->SetAdPolicy(policy); !error.empty()) Show(error);
  else Show("next adverts: " + policy);
}

void PlaySession::Click(float windowX, float windowY) {
  std::optional<engine::Vec2> point = window_.PhonePointAt(windowX, windowY);
  if (!point) return;  // the letterbox
  if (app_->phone().ads.IsShowing()) return;  // the advert covers the game
  TapAt(*point);
}

void PlaySession::TapAt(engine::Vec2 point) {
  engine::World& world = app_->world();
  const engine::TapResult reach = engine::Input::Reach(world, point);
  if (!reach.error.empty() || !reach.receiver) return;
  // Named before the click, which may change the scene.
  const std::string handle = recording_.HandleFor(world, reach.receiver->gameObject(), *reach.receiver);
  const engine::TapResult tap = engine::Input::Tap(world, point);
  if (!tap.clicked) return;
  audio_.PlayTap();
  recording_.Clicked(handle, reach.receiver->gameObject());
}

void PlaySession::Show(std::string text) { overlays_.Show(std::move(text), pacer_.Now()); }

void PlaySession::Draw() {
  const engine::DeviceProfile& device = app_->runtime().device;
  window_.Draw(list_, device);
  advert_.Draw(window_.painter(), window_.view(), device, app_->phone().ads, app_->world().clock().unscaledTime());
  overlays_.Draw(window_.painter(), window_.view(), list_, *events_, Faults(), pacer_.Now());
}

const std::vector<std::string>& PlaySession::Faults() const {
  static const std::vector<std::string> none;
  return watch_ ? watch_->faults() : none;
}

bool PlaySession::OverlaysShown() const { return overlays_.Shown(Faults()) || app_->phone().ads.IsShowing(); }

void PlaySession::End() {
  if (ended_) return;
  ended_ = true;
  if (!app_) return;
  app_->Quit();
  if (!app_->runtime().prefs.AllChangesKept()) exitStatus_ = 1;
  recording_.Finish(err_);
}

int PlaySession::Run() {
  pacer_.StartPacing();
  while (Frame())
    if (!script_) pacer_.WaitForNextFrame();  // a script runs as fast as it can
  return exitStatus_;
}

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  try {
    PlaySession session(options, out, err);
    return session.Run();
  } catch (const std::exception& e) {
    err << "tobin play: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app::window
