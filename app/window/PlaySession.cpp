#include "app/window/PlaySession.h"

#include <SDL_image.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <exception>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "app/HeadlessDriver.h"
#include "app/window/DeviceFrame.h"
#include "engine/base/FileBytes.h"
#include "app/window/LevelReload.h"
#include "app/window/ObjectProbe.h"
#include "app/window/RendererChoice.h"
#include "app/window/SameLook.h"
#include "app/window/TextPanel.h"
#include "core/StageManager.h"
#include "engine/base/WorkerPool.h"
#include "engine/render/Input.h"
#include "engine/render/SceneView.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "sdk/Analytics.h"

namespace app::window {

namespace {

using json = nlohmann::ordered_json;

constexpr double kFramePeriod = 1.0 / 60;
// The real clock stays where every date conversion works (the driver's bounds).
constexpr double kClockEndSeconds = 7258118400.0;
// Before the first frame shows, the game runs at most this many steps for the level to come up.
constexpr int kMaxStartSteps = 120;
// A click nearer than this to where the press began is a tap (window pixels).
constexpr float kTapSlop = 12;
constexpr double kNoticeSeconds = 2.5;
// The tester's clock key moves the real clock by one energy refill period.
constexpr double kClockKeySeconds = 300;
// Steps a frame may run to catch up after a hitch (the frame loop's own bound).
constexpr int kMaxCatchUpSteps = 10;

const std::vector<std::string>& KeyHelp() {
  static const std::vector<std::string> lines{
      "click        tap the phone there",
      "Esc          quit (pause and quit notices, preferences saved)",
      "E            event inspector (wheel, PgUp/PgDn, Home/End scroll)",
      "G            frame-time graph",
      "O            the object under the mouse",
      "M            sound on/off",
      "T            real clock +300 s (one energy refill)",
      "1 2 3 4 5    next adverts: watch, close-early, late-reward 2, fail, none",
      "F12          save this frame as tobin-FRAME.png",
      "F1           this list",
  };
  return lines;
}

std::string Title(const engine::DeviceProfile& d) {
  return "Tobin — " + d.name + " (" + d.platform + ", " + std::to_string(d.screenWidth) + "×" + std::to_string(d.screenHeight) + ", " +
         std::to_string(static_cast<int>(std::lround(d.dpi))) + " dpi)";
}

// TOBIN_PLAY_VERBOSE=1: the milliseconds since the process began and the resident memory at each
// start-up stage, on the error stream, in the floor's words, so a start can be compared stage by
// stage (the stages of the starting thread interleave with the window's).
const auto kProcessStart = std::chrono::steady_clock::now();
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
    : options_(std::move(options)), out_(out), err_(err) {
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
  StartWindow();
  Stage("window");
  starter.join();
  if (appFailure) std::rethrow_exception(appFailure);
  for (auto& [sprite, picture] : decodedAhead_) scene_->sprites().Adopt(sprite, std::move(picture));
  decodedAhead_.clear();
  Stage("app joined");
  UpdateView();
  audio_.SetMuted(options_.mute);
  if (options_.watch) {
    WatchOptions watch;
    watch.sources = options_.sources ? *options_.sources : std::filesystem::path(TOBIN_SOURCE_DIR) / "story";
    watch.table = options_.watchTable ? *options_.watchTable : std::filesystem::path(TOBIN_SOURCE_DIR) / "assets" / "game.json";
    watch.packsOut = options_.watchPacks ? *options_.watchPacks : std::filesystem::path(TOBIN_BINARY_DIR) / "packs";
    watch.pictures = options_.watchPictures ? *options_.watchPictures : std::filesystem::path(TOBIN_BINARY_DIR) / "pictures";
    watch.includedOut = assetsDir_;
    watcher_ = std::make_unique<ContentWatcher>(std::move(watch));
  }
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
  if (options_.record) {
    RecordingHeader header{dataDir_, fresh, ""};
    if (!options_.stepText.empty()) header.replayOptions += "--step " + options_.stepText;
    if (options_.seed != 1) header.replayOptions += (header.replayOptions.empty() ? "" : " ") + std::string("--seed ") + std::to_string(options_.seed);
    if (options_.deviceFile) header.replayOptions += (header.replayOptions.empty() ? "" : " ") + std::string("--device ") + options_.deviceFile->string();
    if (options_.packServer) header.replayOptions += (header.replayOptions.empty() ? "" : " ") + std::string("--pack-server ") + *options_.packServer;
    recorder_ = std::make_unique<SessionRecorder>(*options_.record, header);
    if (!recorder_->ok()) throw std::runtime_error("--record: cannot write '" + options_.record->string() + "'");
  }
  // The real clock is the driver's kind: set at the start, moved on purpose (here by real time in
  // whole seconds, each move recorded), so a recording replays against the same dates.
  realClock_ = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
  events_ = std::make_shared<EventLog>([this] { return app_ ? app_->world().clock().unscaledTime() : 0.0; });
  AppOptions a;
  a.dataDir = dataDir_;
  a.assetsDir = assetsDir_;
  a.deviceFile = options_.deviceFile;
  a.packServer = options_.packServer;
  a.seed = options_.seed;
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

void PlaySession::StartWindow() {
  const engine::DeviceProfile& device = device_;
  double scale = 0.4;
  if (options_.scale) {
    scale = *options_.scale;
  } else if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    scale = std::min(0.4, 0.92 * usable.h / device.screenHeight);
  }
  const int w = std::max(1, static_cast<int>(std::lround(device.screenWidth * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(device.screenHeight * scale)));
  window_.reset(SDL_CreateWindow(Title(device).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                 SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE));
  if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  sdlRenderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
  if (!sdlRenderer_) sdlRenderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!sdlRenderer_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  if (SDL_RendererInfo info; std::getenv("TOBIN_PLAY_VERBOSE") && SDL_GetRendererInfo(sdlRenderer_.get(), &info) == 0)
    std::fprintf(stderr, "renderer %s\n", info.name);
  scene_ = std::make_unique<SceneRenderer>(sdlRenderer_.get(), *fonts_, assetsDir_);
  scene_->SetErrorSink([this](const std::string& e) { err_ << "tobin play: " << e << "\n"; });
  painter_ = std::make_unique<OverlayPainter>(sdlRenderer_.get(), scene_->texts());
}

void PlaySession::UpdateView() {
  viewChanged_ = true;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdlRenderer_.get(), &w, &h);
  const engine::Rect screen = app_->world().screen();
  view_ = PhoneView(screen.width, screen.height, w, h);
}

double PlaySession::RealNow() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

double PlaySession::UnscaledTime() const { return app_->world().clock().unscaledTime(); }

// The first frame shows the menu, not the loader: the game runs its first steps (as many as the
// level takes to come up) before anything is shown.
void PlaySession::RunUntilTheLevelShows() {
  for (int i = 0; i < kMaxStartSteps; ++i) {
    auto* stages = app_->world().FindObjectOfType<StageManager>();
    if (stages && stages->currentLevelSO) return;
    if (!app_->loop().Step(options_.step)) return;
    if (recorder_) recorder_->Frames(1);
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
  const double now = RealNow();
  const double elapsed = lastFrameAt_ < 0 ? 0 : now - lastFrameAt_;
  if (lastFrameAt_ >= 0) graph_.Add(elapsed);
  lastFrameAt_ = now;

  SDL_Event event;
  while (!ended_ && SDL_PollEvent(&event)) HandleEvent(event);
  if (ended_) return false;

  if (script_) {
    const std::optional<int> steps = script_->Advance(*this);
    if (!steps) {
      End();
      return false;
    }
    for (int i = 0; i < *steps; ++i)
      if (app_->loop().Step(options_.step) && recorder_) recorder_->Frames(1);
  } else {
    Advance(elapsed);
  }
  if (watcher_) WatchContent();

  auto& ads = app_->phone().ads;
  // The game's master volume (the advert manager and the consent screen set it to 0 while they show).
  audio_.SetMasterVolume(app_->runtime().volume.value());
  audio_.SetAdvertPlaying(ads.IsShowing());
  audio_.Update();

  engine::SceneView(app_->world()).Build(next_);
  // A frame that would look like the one on screen is not drawn again: the window keeps showing it.
  const bool redraw = options_.redraw || presented_ == 0 || viewChanged_ || captureWanted_ || screenshot_ || OverlaysShown() ||
                      !SameLook(next_, list_);
  if (!redraw) {
    ++presented_;
    if (options_.frames && presented_ >= *options_.frames) End();
    return !ended_;
  }
  std::swap(list_, next_);
  viewChanged_ = false;
  ++drawn_;
  Draw();
  if (captureWanted_ || screenshot_) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_.get(), &w, &h);
    capture_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (capture_ && SDL_RenderReadPixels(sdlRenderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, capture_->pixels, capture_->pitch) != 0)
      capture_.reset();
    captureWanted_ = false;
    if (screenshot_) {
      const auto [file, mustShow] = *screenshot_;
      screenshot_.reset();
      std::string error;
      if (!SaveFrame(file, error)) Error("screenshot " + file + ": " + error);
      else out_ << json{{"k", "screenshot"}, {"file", file}, {"f", app_->world().clock().frameCount()}}.dump() << "\n" << std::flush;
    }
  }
  SDL_RenderPresent(sdlRenderer_.get());
  scene_->EndFrame();
  if (++presented_ == 1) {
    Stage("first present");
    // Sound comes after the first frame: opening a device can take longer than the whole start.
    if (!audio_.muted()) OpenAudio();
  }
  if (options_.frames && presented_ >= *options_.frames) End();
  return !ended_;
}

// Real time becomes whole steps of the game at the window's step, the driver's (the app's frame
// loop has its own fixed step, and a recording must run the frames the driver runs): the backlog of
// real time, at most kMaxCatchUpSteps a frame after a hitch, the rest dropped, as the frame loop's
// own Advance does; none while the app is paused or quitting.
void PlaySession::Advance(double realSeconds) {
  TickRealClock(realSeconds);
  engine::FrameLoop& loop = app_->loop();
  if (loop.paused() || loop.quitting()) return;
  if (realSeconds > 0 && std::isfinite(realSeconds)) backlog_ += realSeconds;
  const double step = options_.step;
  const double due = std::floor(backlog_ / step + 1e-9);
  int run = kMaxCatchUpSteps;
  if (due > run) {
    backlog_ = 0;
  } else {
    run = static_cast<int>(due);
    backlog_ = std::max(0.0, backlog_ - due * step);
  }
  int ran = 0;
  while (ran < run && loop.Step(step)) ++ran;
  if (recorder_ && ran > 0) recorder_->Frames(ran);
}

// Real time reaches the real clock in whole seconds, each move a line of the recording, so the
// replay sees the same dates at the same frames.
void PlaySession::TickRealClock(double realSeconds) {
  if (!(realSeconds > 0) || app_->loop().paused()) return;
  clockBacklog_ += realSeconds;
  if (clockBacklog_ < 1) return;
  const double whole = std::floor(clockBacklog_);
  clockBacklog_ -= whole;
  realClock_->Advance(std::chrono::duration<double>(whole));
  if (recorder_) recorder_->Clock(whole);
}

void PlaySession::WatchContent() {
  std::optional<ContentBuild> build = watcher_->Poll(RealNow());
  if (!build) return;
  if (!build->sound) {
    Show("the level sources have faults; nothing was rebuilt");
    if (recorder_) recorder_->Note("content rebuild refused: " + build->summary);
    return;
  }
  std::string what = ReloadCurrentLevel(*app_);
  Show("packs rebuilt: " + what);
  err_ << "tobin play: packs rebuilt: " << what << "\n";
  if (recorder_) recorder_->Note("content rebuilt and reloaded here (" + what + "); the replay uses the packs as they are then");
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
    case SDL_MOUSEMOTION: mouse_ = engine::Vec2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}; break;
    case SDL_MOUSEWHEEL:
      if (showEvents_) inspector_.Scroll(event.wheel.y * 3);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateView();
      // The window system may have lost what was shown.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED) viewChanged_ = true;
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouse_.reset();
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) End();
      break;
    default: break;
  }
}

void PlaySession::HandleKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: End(); break;
    case SDLK_F1: showHelp_ = !showHelp_; break;
    case SDLK_e: showEvents_ = !showEvents_; break;
    case SDLK_g: showGraph_ = !showGraph_; break;
    case SDLK_o: showProbe_ = !showProbe_; break;
    case SDLK_m:
      audio_.SetMuted(!audio_.muted());
      if (!audio_.muted() && !audioTried_) OpenAudio();
      Show(audio_.muted() ? "sound off" : "sound on");
      break;
    case SDLK_t:
      if (std::string error = MoveClock(kClockKeySeconds); error.empty()) Show("real clock +300 s");
      else Show(error);
      break;
    case SDLK_1: ApplyAdPolicy("watch"); break;
    case SDLK_2: ApplyAdPolicy("close-early"); break;
    case SDLK_3: ApplyAdPolicy("late-reward 2"); break;
    case SDLK_4: ApplyAdPolicy("fail"); break;
    case SDLK_5: ApplyAdPolicy("none"); break;
    case SDLK_PAGEUP: inspector_.Scroll(10); break;
    case SDLK_PAGEDOWN: inspector_.Scroll(-10); break;
    case SDLK_HOME: inspector_.Scroll(1'000'000); break;
    case SDLK_END: inspector_.ScrollToEnd(); break;
    case SDLK_F12: {
      const std::string file = "tobin-" + std::to_string(app_->world().clock().frameCount()) + ".png";
      screenshot_ = std::pair{file, std::nullopt};
      Show("saving " + file);
      break;
    }
    default: break;
  }
}

// Once: a window started muted opens the device when the sound is first turned on.
void PlaySession::OpenAudio() {
  if (audioTried_) return;
  audioTried_ = true;
  if (std::string why; !audio_.Open(why)) err_ << "tobin play: " << why << "; the window is silent\n";
}

void PlaySession::ApplyAdPolicy(const std::string& policy) {
  if (std::string error = SetAdPolicy(policy); !error.empty()) Show(error);
  else Show("next adverts: " + policy);
}

void PlaySession::Click(float windowX, float windowY) {
  // Mouse positions are in window points; the picture may have more pixels than that.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(view_.pixelWidth()) / static_cast<float>(ww) : 1;
  const float sy = wh > 0 ? static_cast<float>(view_.pixelHeight()) / static_cast<float>(wh) : 1;
  std::optional<engine::Vec2> point = view_.ToPhone(windowX * sx, windowY * sy);
  if (!point) return;  // the letterbox
  if (app_->phone().ads.IsShowing()) return;  // the advert covers the game
  TapAt(*point);
}

void PlaySession::TapAt(engine::Vec2 point) {
  engine::World& world = app_->world();
  const engine::TapResult reach = engine::Input::Reach(world, point);
  if (!reach.error.empty() || !reach.receiver) return;
  // Named before the click, which may change the scene.
  const std::string handle = recorder_ ? HandleFor(reach.receiver->gameObject(), *reach.receiver) : std::string();
  const engine::TapResult tap = engine::Input::Tap(world, point);
  if (!tap.clicked) return;
  audio_.PlayTap();
  if (!recorder_) return;
  if (!handle.empty()) {
    recorder_->Tap(handle);
  } else {
    recorder_->CountUnreplayable();
    recorder_->Note("a tap clicked " + reach.receiver->gameObject().Path() + " at a point no tap by name reaches; the replay misses it");
  }
}

// The handle a tap by name reaches the same widget with: the bare name when no other active object
// bears it, else the path; empty when neither reaches it (covered where a tap by name aims).
std::string PlaySession::HandleFor(const engine::GameObject& object, const engine::Selectable& receiver) {
  engine::World& world = app_->world();
  std::string handle;
  if (world.FindUnique(object.name()) == &object) handle = object.name();
  else if (world.FindUnique(object.Path()) == &object) handle = object.Path();
  if (handle.empty()) return handle;
  engine::Vec2 aim = object.ScreenRect().Center();
  for (const engine::DrawItem& item : engine::SceneView(world).Build().items)
    if (item.object == &object) {
      aim = item.DrawnCenter();
      break;
    }
  const engine::TapResult there = engine::Input::Reach(world, aim);
  return there.error.empty() && there.receiver == &receiver ? handle : std::string();
}

void PlaySession::Show(std::string text) { notices_.push_back({std::move(text), RealNow() + kNoticeSeconds}); }

void PlaySession::Draw() {
  SDL_Renderer* r = sdlRenderer_.get();
  // One pass over the window: black for the phone, then the letterbox bars, if any, beside it.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  const PixelRect screen = view_.Screen();
  const float w = static_cast<float>(view_.pixelWidth()), h = static_cast<float>(view_.pixelHeight());
  scene_->Draw(list_, view_);
  SDL_SetRenderDrawColor(r, 32, 32, 36, 255);
  for (const SDL_FRect bar : {SDL_FRect{0, 0, screen.x, h}, SDL_FRect{screen.x + screen.w, 0, w - screen.x - screen.w, h},
                              SDL_FRect{0, 0, w, screen.y}, SDL_FRect{0, screen.y + screen.h, w, h - screen.y - screen.h}})
    if (bar.w >= 0.5f && bar.h >= 0.5f) SDL_RenderFillRectF(r, &bar);
  DrawDeviceFrame(*painter_, view_, app_->runtime().device);
  advert_.Draw(*painter_, view_, app_->runtime().device, app_->phone().ads, UnscaledTime());
  DrawOverlays();
}

// What is drawn over the scene changes on its own (a countdown, a graph, notices that expire), so
// while any of it shows every frame is drawn.
bool PlaySession::OverlaysShown() const {
  return showEvents_ || showGraph_ || showProbe_ || showHelp_ || !notices_.empty() || app_->phone().ads.IsShowing() ||
         (watcher_ && !watcher_->faults().empty());
}

void PlaySession::DrawOverlays() {
  const PixelRect screen = view_.Screen();
  if (showEvents_) inspector_.Draw(*painter_, *events_, {screen.x, screen.y, screen.w, screen.h * 0.45f});
  if (showGraph_) graph_.Draw(*painter_, {screen.x, screen.y + screen.h - 96, screen.w, 96});
  if (showProbe_ && mouse_) {
    if (auto point = view_.ToPhone(mouse_->x, mouse_->y)) DrawProbe(*painter_, view_, Probe(list_, *point), mouse_->x, mouse_->y);
  }
  if (watcher_ && !watcher_->faults().empty()) {
    TextPanelStyle faults;
    faults.background = {90, 0, 0, 220};
    faults.title = {255, 200, 200, 255};
    DrawTextPanel(*painter_, {screen.x, screen.y + screen.h * 0.5f, screen.w, screen.h * 0.5f},
                  "content faults: the packs were not rebuilt (fix and save)", watcher_->faults(), 0, faults);
  }
  if (showHelp_) DrawTextPanel(*painter_, {screen.x + 8, screen.y + screen.h * 0.3f, screen.w - 16, 17.0f * 13}, "tester keys", KeyHelp());
  const double now = RealNow();
  while (!notices_.empty() && notices_.front().until < now) notices_.pop_front();
  float y = screen.y + screen.h - (showGraph_ ? 96 : 0) - 24;
  for (auto it = notices_.rbegin(); it != notices_.rend(); ++it, y -= 20) {
    const auto [w, h] = painter_->Measure(it->text);
    painter_->Fill({screen.x + 6, y - 2, static_cast<float>(w) + 10, static_cast<float>(h) + 4}, {0, 0, 0, 200});
    painter_->Text(it->text, screen.x + 11, y, {255, 255, 255, 255});
  }
}

void PlaySession::End() {
  if (ended_) return;
  ended_ = true;
  if (!app_) return;
  app_->Quit();
  if (!app_->runtime().prefs.AllChangesKept()) exitStatus_ = 1;
  if (recorder_) {
    recorder_->Finish();
    if (recorder_->unreplayable() > 0)
      err_ << "tobin play: " << recorder_->unreplayable() << " tap(s) of the recording cannot be replayed by name; see its comments\n";
  }
}

int PlaySession::Run() {
  double deadline = RealNow();
  while (Frame()) {
    if (script_) continue;  // a script runs as fast as it can
    deadline += kFramePeriod;
    const double now = RealNow();
    if (deadline > now) SDL_Delay(static_cast<Uint32>((deadline - now) * 1000));
    else deadline = now;  // late: start counting again from here rather than rushing to catch up
  }
  return exitStatus_;
}

bool PlaySession::SaveFrame(const std::string& file, std::string& error) {
  if (!capture_) {
    error = std::string("cannot read the frame back: ") + SDL_GetError();
    return false;
  }
  if (IMG_SavePNG(capture_.get(), file.c_str()) != 0) {
    error = std::string("cannot write it: ") + IMG_GetError();
    return false;
  }
  return true;
}

// ---- ScriptHost ----

std::string PlaySession::Tap(const std::string& name) {
  // The script's taps are the driver's: by name, through the same path.
  const engine::TapResult r = engine::Input::TapObject(app_->world(), name);
  if (r.clicked) audio_.PlayTap();
  if (r.clicked && recorder_) recorder_->Tap(name);
  if (!r.clicked || !r.error.empty()) return r.error.empty() ? "nothing happened" : r.error;
  return "";
}

std::string PlaySession::MoveClock(double seconds) {
  const double now = std::chrono::duration<double>(realClock_->UtcNow().time_since_epoch()).count();
  const double to = now + seconds;
  if (!(to >= 0 && to < kClockEndSeconds))
    return "the real clock stays from 1970-01-01 to 2200-01-01 UTC; " + OptionParser::Format(seconds) + " s from now is outside";
  realClock_->Advance(std::chrono::duration<double>(seconds));
  if (recorder_) recorder_->Clock(seconds);
  return "";
}

std::string PlaySession::SetAdPolicy(const std::string& text) {
  std::optional<platform::AdShowPolicy> policy = platform::AdShowPolicy::Parse(text);
  if (!policy) return std::string("expected ") + platform::AdShowPolicy::kAccepted;
  app_->phone().ads.SetShowPolicy(*policy);
  if (recorder_) recorder_->Ad(policy->ToString());
  return "";
}

std::string PlaySession::Screenshot(const std::string& file, const std::optional<std::string>& mustShow) {
  if (mustShow && !app_->world().FindObject(*mustShow)) return *mustShow + " is not on screen";
  screenshot_ = std::pair{file, mustShow};
  return "";
}

void PlaySession::Echo(const std::string& text) { out_ << json{{"k", "echo"}, {"s", text}}.dump() << "\n" << std::flush; }

void PlaySession::Error(const std::string& text) {
  out_ << json{{"k", "error"}, {"s", text}}.dump(-1, ' ', false, json::error_handler_t::replace) << "\n" << std::flush;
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
