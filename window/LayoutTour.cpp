/*
 * Scripts of one-line steps are played against an App built in this process and advanced by fixed
 * game steps, and each screen a script names is drawn, checked and, if asked, kept as an image.
 * RunLintLayout settles the options and loads the device profiles first, then gives each profile
 * one TourRun, which plays every script on its own data folder and gathers findings and frames.
 * One FontLibrary and one FrameLint serve all profiles. SDL_ttf is started before the font library
 * is made and stopped after it is gone.
 */
#include "window/LayoutTour.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "app/App.h"
#include "app/OptionParser.h"
#include "window/FrameLint.h"
#include "window/Sdl.h"
#include "window/TextCache.h"
#include "engine/base/Channel.h"
#include "engine/render/Input.h"
#include "engine/render/SceneView.h"
#include "engine/scene/GameObject.h"
#include "engine/services/DeviceProfile.h"
#include "engine/time/Clock.h"

namespace app::window {

namespace {

constexpr double kStep = 1.0 / 30;
// Counted in the game's unscaled time, not real time: at 30 steps a second the limit is about 1800
// steps.
constexpr double kAwaitSeconds = 60;  // an `await` that takes longer than this is a screen not reached

// One play of a fresh install: what it starts from, then its steps, one a line:
//   wait S · tap NAME · await NAME (until a tap would click it) · until NAME (until it shows) · shot SCREEN OBJECT [decision]
//   (the screen, checked, while OBJECT shows) · buyout (the home's looks bought until the map button shows)
struct Play {
  // Also names the play's data folder, and stands in the screen column of a finding when a step
  // fails.
  std::string name;
  std::map<std::string, int> stored;  // preferences the player has reached
  bool consentApplies = false;
  bool offline = false;
  // An empty line ends the play, even with steps after it.
  std::string steps;
};

// Stops with btnNoThanks ready but not tapped, so the play that continues from here can shoot the
// success screen before leaving it.
const std::string kPassLevel1 =
    "await btnTapToStart\ntap btnTapToStart\nawait btnAnswer1\ntap btnAnswer1\nawait btnAnswer2\ntap btnAnswer2\n"
    "await buttonRateAndroids3\ntap buttonRateAndroids3\ntap btnRateUs\nawait btnAnswer1\ntap btnAnswer1\nawait btnNoThanks\n";

// Both the run and LintScreens read this list, so the screens named there are the ones shot.
// Screen names become file names under --shots, so each must be unique across all plays: a second
// shot of the same name would overwrite the first one's PNG.
std::vector<Play> Tour() {
  return {
      {"fresh", {}, false, false,
       "wait 1.5\nshot menu panelMenu\ntap btnSettingsMenu\nwait 1\nshot settings panelSettings\ntap btnClosePanelSettings\nwait 1\n"
       "tap btnSkins\nwait 2\nshot skins panelSkins\ntap btnCloseSkinPanel\nwait 1\n"
       "tap btnOpenPanelLevels\nwait 1.5\nshot level-select panelLevels\ntap btnClosePanelLevels\nwait 1.5\n"
       "tap btnTapToStart\nwait 2\nshot intro panelGameplay\nawait btnAnswer1\nshot question-2 btnAnswer1 decision\n"
       "tap btnAnswer1\nawait btnAnswer2\ntap btnAnswer2\nawait buttonRateAndroids3\nwait 0.5\nshot rating-prompt panelRateUsAndroid\n"
       "tap buttonRateAndroids3\ntap btnRateUs\nawait btnAnswer2\ntap btnAnswer2\nawait btnSkipWithVideo\nshot fail-no-money panelFail decision\n"},
      {"direct-fail", {}, false, false,
       "await btnTapToStart\ntap btnTapToStart\nawait btnAnswer2\ntap btnAnswer2\nuntil panelDirectFail\nwait 0.5\n"
       "shot direct-fail panelDirectFail decision\n"},
      {"level-2", {}, false, false,
       kPassLevel1 + "wait 0.5\nshot success panelSuccess\ntap btnNoThanks\nawait btnAnswer3\nshot question-3 btnAnswer3 decision\n"
                     "tap btnAnswer1\nawait btnRewardedAnswer\nshot question-rewarded btnRewardedAnswer decision\n"
                     "tap btnAnswer1\nawait btnContinueWithMoney\nshot fail-with-money panelFail decision\n"
                     "tap btnContinueWithMoney\nawait btnAnswer2\ntap btnAnswer2\nawait btnAnswer1\ntap btnAnswer1\nawait btnNoThanks\n"
                     "shot success-gift objGiftParent\n"},
      {"new-skin", {{"level", 4}}, false, false,
       "await btnTapToStart\ntap btnTapToStart\nawait btnAnswer1\ntap btnAnswer1\nawait btnAnswer2\ntap btnAnswer2\n"
       "await btnAnswer1\ntap btnAnswer1\nawait btnAnswer2\ntap btnAnswer2\nawait btnGetNewSkin\nwait 1.5\nshot new-skin panelNewSkinUnlock\n"},
      {"out-of-energy", {}, false, false,
       "await btnTapToStart\ntap btnTapToStart\nawait btnAnswer2\ntap btnAnswer2\nawait btnAnswer2\ntap btnAnswer2\n"
       "await btnAnswer2\ntap btnAnswer2\nawait btnAnswer2\ntap btnAnswer2\nawait btnNoThanksPanelNoEnergyLeft\nwait 1\n"
       "shot out-of-energy panelNoEnergyLeft\n"},
      {"home", {{"money", 100000}}, false, false,
       "wait 1.5\ntap btnHome\nwait 2\nshot home-map0 panelHome\nbuyout\nwait 1\nshot home-map-button objBtnUpgradeMap\n"
       "tap objBtnUpgradeMap\nwait 3\nshot home-map1 panelHome\nbuyout\nwait 1\ntap objBtnUpgradeMap\nwait 3\nshot home-map2 panelHome\n"},
      {"consent", {}, true, false,
       "wait 3\nshot consent-page0 page1AcceptButton\ntap manageDataSettingsButton\nwait 1\nshot consent-page1 page2NextButton\n"
       "tap page2NextButton\nwait 1\nshot consent-page2 page3AcceptButton\ntap analyticsToggleButton\ntap page3AcceptButton\nwait 1\n"
       "shot consent-page3 iUnderstandButton\n"},
      {"download-error", {{"level", 10}}, false, true, "wait 4\nshot download-error btnRetry\n"},
  };
}

struct Shot {
  std::string screen;
  SurfaceHandle frame;
};

// One profile's tour. The App lives only for the length of a Run, while the findings count and the
// kept shots build up over all the plays. The device profile, the lint and the output stream are
// held by reference and must outlive this object.
class TourRun {
 public:
  TourRun(const std::filesystem::path& assets, const std::filesystem::path& deviceFile, const engine::DeviceProfile& device,
          std::string profile, FrameLint& lint, std::ostream& out, bool keepShots)
      : assets_(assets), deviceFile_(deviceFile), device_(device), profile_(std::move(profile)), lint_(lint), out_(out), keepShots_(keepShots) {}

  // Plays one play on a new data folder; false when it could not start.
  bool Run(const Play& play, const std::filesystem::path& dataDir, std::string& error) {
    std::filesystem::create_directories(dataDir);
    if (play.consentApplies) std::ofstream(dataDir / "test-platform.json") << R"({"ads": {"consentDialogState": "applies"}})" << "\n";
    AppOptions a;
    a.dataDir = dataDir;
    a.assetsDir = assets_;
    a.deviceFile = deviceFile_;
    a.logToStderr = false;
    a.realClock = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
    // Stored values go in through this hook as the runtime starts, before the first step of the
    // script: new-skin's {"level", 4} becomes SetInt("level", 4).
    a.onRuntimeStarted = [&play](engine::Runtime& rt) {
      for (const auto& [key, value] : play.stored) rt.prefs.SetInt(key, value);
      if (play.offline) rt.web.SetOffline(true);
    };
    // Only a failed start is caught here, and the caller goes on to the next play. An exception
    // from a later step leaves Run and ends the whole command through RunLintLayout's catch.
    try {
      app_ = std::make_unique<App>(std::move(a));
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
    play_ = play.name;
    // A step that fails is reported and the steps after it still run, so one missed button can
    // bring several not-reached lines from the same play.
    std::istringstream steps(play.steps);
    std::string line;
    while (std::getline(steps, line) && !line.empty()) Execute(line);
    app_->Quit();
    app_.reset();
    // The trace is set through a free function, not held by this App object, so it is emptied here
    // and nothing carries over to the next play.
    engine::SetChannelTrace({});
    return true;
  }

  int findings() const { return findings_; }
  std::vector<Shot>& shots() { return shots_; }

 private:
  // Each line printed here adds one to the count, so the two agree. An App that fails to start is
  // printed and counted by RunLintLayout instead.
  void Report(const std::string& screen, const std::string& check, const std::string& path, const std::string& what) {
    out_ << "lint-layout: " << profile_ << ": " << screen << ": " << check << ": " << path << ": " << what << "\n";
    ++findings_;
  }
  void Fault(const std::string& step, const std::string& why) { Report(play_, "not-reached", step, why); }

  // Steps until the unscaled clock has moved on by `seconds`: 0.5 takes 15 steps of 1/30. The 1e-9
  // keeps rounding in the summed steps from costing a sixteenth.
  void RunFor(double seconds) {
    auto& clock = app_->world().clock();
    const double end = clock.unscaledTime() + seconds - 1e-9;
    while (clock.unscaledTime() < end) app_->Step(kStep);
  }
  // Showing is not enough: the object must be found under this name and be, by identity, one of
  // those the input code lists as tappable.
  bool Tappable(const std::string& name) {
    engine::GameObject* o = app_->world().FindUnique(name);
    if (!o) return false;
    for (engine::GameObject* t : engine::Input::Tappable(app_->world()))
      if (t == o) return true;
    return false;
  }

  // Words are split at whitespace, so a name cannot hold a space. "shot question-2 btnAnswer1
  // decision" gives the screen question-2, the object btnAnswer1 that must show, and the flag. A
  // `wait` whose argument is not a number throws out of std::stod and ends the command.
  void Execute(const std::string& line) {
    std::istringstream in(line);
    std::string command, arg, more, flag;
    in >> command >> arg;
    if (command == "wait") return RunFor(std::stod(arg));
    if (command == "tap") {
      // A tap does not wait for its target, so a script puts `await` or `wait` first when the
      // button needs time to come up.
      engine::TapResult r = engine::Input::TapObject(app_->world(), arg);
      if (!r.clicked || !r.error.empty()) Fault(line, r.error.empty() ? "nothing happened" : r.error);
      return;
    }
    if (command == "await") {
      auto& clock = app_->world().clock();
      // The condition is tested before each step, so a button that is already up costs no game
      // time. It is tested again after the loop, which may have ended by success or by the time
      // limit.
      const double end = clock.unscaledTime() + kAwaitSeconds;
      while (!Tappable(arg) && clock.unscaledTime() < end) app_->Step(kStep);
      if (!Tappable(arg)) Fault(line, arg + " did not come up within " + std::to_string(static_cast<int>(kAwaitSeconds)) + " s");
      return;
    }
    // Asks only that the object is found, which suits a panel such as panelDirectFail that the
    // script waits for but does not tap.
    if (command == "until") {
      auto& clock = app_->world().clock();
      const double end = clock.unscaledTime() + kAwaitSeconds;
      while (!app_->world().FindObject(arg) && clock.unscaledTime() < end) app_->Step(kStep);
      if (!app_->world().FindObject(arg)) Fault(line, arg + " did not show within " + std::to_string(static_cast<int>(kAwaitSeconds)) + " s");
      return;
    }
    if (command == "buyout") return BuyOut();
    if (command == "shot") {
      in >> more >> flag;
      return TakeShot(arg, more, flag == "decision");
    }
    Fault(line, "unknown tour step");
  }

  // The home's looks bought, each button while it offers one for money, until the map button shows.
  void BuyOut() {
    engine::World& world = app_->world();
    // Bounds the work if the map button never shows. A round passes once over the 64 button
    // numbers; one that buys nothing lets a game second pass before looking again, so 200 idle
    // rounds come to 200 game seconds.
    for (int round = 0; round < 200 && !world.FindObject("objBtnUpgradeMap"); ++round) {
      bool bought = false;
      for (int i = 0; i < 64; ++i) {
        const std::string button = "btnMetaUpgrades" + std::to_string(i);
        // Numbers with no button, or whose button lacks its objHasEnoughMoney child, are passed
        // over. A button that still has an offer is bought again on a later round, not twice in
        // one.
        if (!world.FindObject(button + "/objHasEnoughMoney") || !Tappable(button)) continue;
        engine::Input::TapObject(world, button);
        bought = true;
        // Lets the game act on the purchase before the next button is judged, since the balance
        // and the offers may have changed.
        RunFor(0.5);
      }
      if (!bought) RunFor(1);
    }
    if (!world.FindObject("objBtnUpgradeMap")) Fault("buyout", "the map button did not show");
  }

  // When the object is missing, only that is reported: checking whatever else is on screen would
  // file its findings under the wrong name. Otherwise the list is built and checked with no step
  // in between, so findings and kept frame show the same moment.
  void TakeShot(const std::string& screen, const std::string& mustShow, bool decision) {
    if (!app_->world().FindObject(mustShow)) return Report(screen, "not-reached", mustShow, "is not showing, so the screen was not reached");
    const engine::DrawList list = engine::SceneView(app_->world()).Build();
    for (const LintFinding& f : lint_.Check(list, device_, decision)) Report(screen, f.check, f.path, f.detail);
    // The lint owns its surface and draws the next Check's frame there, so a shot needs a copy of
    // its own.
    if (keepShots_) shots_.push_back({screen, SurfaceHandle(SDL_DuplicateSurface(lint_.frame()))});
  }

  std::filesystem::path assets_, deviceFile_;
  const engine::DeviceProfile& device_;
  std::string profile_;
  FrameLint& lint_;
  std::ostream& out_;
  bool keepShots_;
  std::unique_ptr<App> app_;
  std::string play_;
  int findings_ = 0;
  std::vector<Shot> shots_;
};

// All of a profile's screens side by side, each under its name, in rows.
bool WriteSheet(const std::vector<Shot>& shots, FontLibrary& fonts, const std::filesystem::path& file, std::string& error) {
  // No shots is a success with no file written, and it also guards the front() below and the
  // division by `columns`.
  if (shots.empty()) return true;
  constexpr int kColumns = 9, kThumbHeight = 560, kLabel = 34, kGap = 12;
  const SDL_Surface& first = *shots.front().frame;
  // The first frame sets the thumbnail width for all, which fits because a profile's frames are
  // all drawn at that device's resolution. A 1080 by 2400 frame gives 1080 * 560 / 2400 = 252.
  const int thumbW = static_cast<int>(std::lround(static_cast<double>(first.w) * kThumbHeight / first.h));
  const int columns = std::min<int>(kColumns, static_cast<int>(shots.size()));
  // Rounds up: 25 shots in 9 columns give (25 + 8) / 9 = 3 rows, the last one partly filled.
  const int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
  SurfaceHandle sheet(SDL_CreateRGBSurfaceWithFormat(0, columns * (thumbW + kGap) + kGap, rows * (kThumbHeight + kLabel + kGap) + kGap, 32,
                                                     SDL_PIXELFORMAT_RGBA32));
  // The comma sets the message first and then returns false.
  if (!sheet) return error = SDL_GetError(), false;
  SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 40, 42, 48, 255));
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
    SDL_Rect at{kGap + c * (thumbW + kGap), kGap + r * (kThumbHeight + kLabel + kGap), thumbW, kThumbHeight};
    SDL_BlitScaled(shots[i].frame.get(), nullptr, sheet.get(), &at);
    RunLook look{shots[i].screen, Face::Sans, 22, 0, LineAlign::Left};
    // A label that cannot be rendered is left out and its picture stays. It sits 4 pixels under
    // the picture, in the kLabel band reserved when the sheet was sized.
    if (SurfaceHandle label = TextCache::Render(fonts, look)) {
      SDL_Rect place{at.x, at.y + kThumbHeight + 4, label->w, label->h};
      SDL_BlitSurface(label.get(), nullptr, sheet.get(), &place);
    }
  }
  if (IMG_SavePNG(sheet.get(), file.string().c_str()) != 0) return error = IMG_GetError(), false;
  return true;
}

// A missing folder yields an empty list through `ec`, which the caller reports. Directory order is
// unspecified, so sorting keeps the profiles in the same order from run to run.
std::vector<std::filesystem::path> ShippedProfiles(const std::filesystem::path& assets) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(assets / "devices", ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<std::string> LintScreens() {
  std::vector<std::string> screens;
  for (const Play& play : Tour()) {
    std::istringstream steps(play.steps);
    std::string line;
    // "shot " is 5 characters, so in "shot menu panelMenu" the next space is at 9 and substr(5, 4)
    // gives "menu".
    while (std::getline(steps, line))
      if (line.rfind("shot ", 0) == 0) screens.push_back(line.substr(5, line.find(' ', 5) - 5));
  }
  return screens;
}

int RunLintLayout(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // `--device` may come more than once; the parser takes each option once, so they are taken out first.
  std::vector<std::filesystem::path> devices;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A last `--device` with no value, or one followed by an empty value, is left in `rest` for
    // the parser to deal with; so is a bare "--device=", which is exactly 9 characters.
    if (args[i] == "--device" && i + 1 < args.size() && !args[i + 1].empty()) {
      devices.emplace_back(args[++i]);
    } else if (args[i].rfind("--device=", 0) == 0 && args[i].size() > 9) {
      devices.emplace_back(args[i].substr(9));
    } else {
      rest.push_back(args[i]);
    }
  }
  std::optional<std::filesystem::path> assetsDir, shotsDir, unusedDevice;
  OptionParser p("tobin lint-layout", "Plays fresh installs through every main screen on each device profile and reports what a player could not read or hit.");
  // Registered so that the help lists it and the parser knows the forms left in `rest`; the
  // profiles themselves come from `devices`.
  p.Add("--device", "FILE", "a device profile to check on; may be given more than once (default: every profile in the assets' devices/)",
        OptionParser::Path(unusedDevice));
  p.Add("--assets", "DIR", "the built-in files folder (default " + DefaultAssetsDir().string() + ")", OptionParser::Path(assetsDir));
  p.Add("--shots", "DIR", "also write each screen as DIR/<profile>-<screen>.png and a contact sheet DIR/<profile>-sheet.png",
        OptionParser::Path(shotsDir));
  p.Note("Each finding is one line: lint-layout: <profile>: <screen>: <check>: <object>: <what>. Checks: overlap, over-button, cut, "
         "outside-safe-area, small-target (under 48 dp), contrast (4.5:1, large text 3:1), picture-over-text, hero-covered, not-reached. "
         "Exit status 0 when there is none, 1 otherwise.");
  if (auto status = p.Parse(rest, out, err)) return *status;
  const std::filesystem::path assets = assetsDir ? *assetsDir : DefaultAssetsDir();
  if (devices.empty()) devices = ShippedProfiles(assets);
  if (devices.empty()) {
    err << "tobin lint-layout: no device profiles in " << (assets / "devices").string() << "\n";
    return 1;
  }
  // All profiles load before anything is played, so a bad file ends the command at once with
  // status 2. profiles[i] belongs to devices[i], which the loop below relies on.
  std::vector<engine::DeviceProfile> profiles;
  for (const auto& file : devices) {
    try {
      profiles.push_back(engine::DeviceProfile::Load(file));
    } catch (const std::exception& e) {
      err << "tobin lint-layout: --device: " << e.what() << "\n";
      return 2;
    }
  }
  if (shotsDir) {
    std::error_code ec;
    std::filesystem::create_directories(*shotsDir, ec);
    if (ec) {
      err << "tobin lint-layout: --shots: cannot make '" << shotsDir->string() << "': " << ec.message() << "\n";
      return 1;
    }
  }
  if (TTF_Init() != 0) {
    err << "tobin lint-layout: cannot start SDL_ttf: " << TTF_GetError() << "\n";
    return 1;
  }
  int findings = 0;
  try {
    FontLibrary fonts;
    FrameLint lint(fonts, assets);
    // mkdtemp writes the folder's name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tobin-lint-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("cannot make a temporary folder");
    // The guard below frees no memory: it holds this local's address only so that its deleter
    // removes the folder on leaving the block, by an exception too. Each TourRun is declared
    // inside the loop, so its App is gone before the folder is.
    const std::filesystem::path work = made;
    // The plays' data folders go with the run, however it ends.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> cleanup(&work, [](const std::filesystem::path* p) {
      std::error_code ec;
      std::filesystem::remove_all(*p, ec);
    });
    for (std::size_t d = 0; d < devices.size(); ++d) {
      const std::string profile = devices[d].stem().string();
      // Without --shots no frames are copied, which spares holding a full-size surface for each
      // screen.
      TourRun run(assets, devices[d], profiles[d], profile, lint, out, shotsDir.has_value());
      const auto started = std::chrono::steady_clock::now();
      int n = 0;
      for (const Play& play : Tour()) {
        std::string error;
        if (!run.Run(play, work / (profile + "-" + play.name + "-" + std::to_string(n++)), error)) {
          out << "lint-layout: " << profile << ": " << play.name << ": not-reached: -: the app did not start: " << error << "\n";
          ++findings;
        }
      }
      findings += run.findings();
      // Trouble writing an image is told on standard error and leaves the findings, and so the
      // exit status, as they were.
      if (shotsDir) {
        for (const Shot& shot : run.shots())
          if (IMG_SavePNG(shot.frame.get(), (*shotsDir / (profile + "-" + shot.screen + ".png")).string().c_str()) != 0)
            err << "tobin lint-layout: cannot write " << profile << "-" << shot.screen << ".png: " << IMG_GetError() << "\n";
        std::string error;
        if (!WriteSheet(run.shots(), fonts, *shotsDir / (profile + "-sheet.png"), error))
          err << "tobin lint-layout: cannot write the contact sheet of " << profile << ": " << error << "\n";
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      err << "lint-layout: " << profile << ": " << run.findings() << " finding(s), " << std::fixed;
      err.precision(1);
      err << seconds << " s\n";
    }
  } catch (const std::exception& e) {
    // Unwinding has already destroyed `fonts` and `lint` here, so SDL_ttf stops after them, as it
    // does on the normal path.
    TTF_Quit();
    err << "tobin lint-layout: " << e.what() << "\n";
    return 1;
  }
  TTF_Quit();
  out.flush();
  if (findings > 0) err << "lint-layout: " << findings << " finding(s) on " << devices.size() << " profile(s)\n";
  return findings > 0 ? 1 : 0;
}

}  // namespace app::window
