#include "app/Autoplay.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <thread>

#include "content/AssetBundleManager.h"
#include "core/LevelManager.h"
#include "core/StageManager.h"
#include "engine/render/Input.h"
#include "ui/UIManager.h"

namespace app {

namespace {

class Bot {
 public:
  Bot(const AutoplayOptions& o, App& app, std::ostream& out)
      : o_(o), app_(app), out_(out), random_(static_cast<std::mt19937::result_type>(o.app.seed)) {
    LevelManager::OnLevelSelected.Join(this, [this](LevelSORef l, int index, bool start) { OnSelected(l, index, start); });
    StageManager::OnIntroAnimEnded.Join(this, [this](int stage) { OnQuestion(stage); });
    StageManager::OnLevelPass.Join(this, [this] { OnPass(); });
    StageManager::OnStageFail.Join(this, [this](bool canContinue, int stage) { OnFail(canContinue, stage); });
    StageManager::OnDoneWithLevel.Join(this, [this] { OnLeftToMenu(); });
    logSink_ = app_.runtime().log.AddSink([this](engine::Severity s, std::string_view text) { OnLog(s, text); });
  }
  ~Bot() {
    LevelManager::OnLevelSelected.LeaveAll(this);
    StageManager::OnIntroAnimEnded.LeaveAll(this);
    StageManager::OnLevelPass.LeaveAll(this);
    StageManager::OnStageFail.LeaveAll(this);
    StageManager::OnDoneWithLevel.LeaveAll(this);
    app_.runtime().log.RemoveSink(logSink_);
  }

  // Nothing when the levels were passed and left; else why the bot stopped, in one line.
  std::optional<std::string> Run() {
    auto& clock = app_.world().clock();
    while (!finished_ && !failure_) {
      if (clock.time() - levelBegan_ > o_.maxSecondsPerLevel) {
        failure_ = "level " + std::to_string(LevelNumber()) + " was not passed within " +
                   OptionParser::Format(o_.maxSecondsPerLevel) + " s of game time";
        break;
      }
      app_.Step(o_.step);
      // Real time has to pass for a download to arrive; only then does the bot slow down.
      if (app_.runtime().web.Active() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      RunDue();
      WatchDownloads();
    }
    FlushRepeats();
    return failure_;
  }

  void Summary() {
    out_ << "autoplay: " << passed_ << " levels passed, " << stages_ << " stages answered, " << wrong_
         << " wrong answers, " << continues_ << " continues, " << restarts_ << " restarts, " << retries_
         << " download retries, " << static_cast<int>(app_.world().clock().time()) << " s of game time\n";
  }

 private:
  // Acts after a short, human-like pause on the game clock.
  void Later(double seconds, std::function<void()> action) {
    due_.push_back({app_.world().clock().time() + seconds, std::move(action)});
  }
  void RunDue() {
    double now = app_.world().clock().time();
    auto ready = std::move(due_);
    due_.clear();
    for (auto& d : ready) {
      if (d.at <= now + 1e-9)
        d.action();
      else
        due_.push_back(std::move(d));
    }
  }
  // Warnings and errors go to the output, but a line like the last one printed (the same apart
  // from its numbers: a fault repeated on every try says "after 2 ms" one time, "after 1 ms" the
  // next) is counted instead of printed, so it does not flood the output.
  void OnLog(engine::Severity s, std::string_view text) {
    if (s == engine::Severity::Error) lastError_ = text;
    if (s < engine::Severity::Warning) return;
    std::string line = "  [" + std::string(engine::SeverityName(s)) + "] " + std::string(text);
    std::string shape = WithoutNumbers(line);
    if (shape == lastLogShape_) {
      ++repeats_;
      return;
    }
    FlushRepeats();
    out_ << line << "\n";
    lastLogShape_ = std::move(shape);
  }
  void FlushRepeats() {
    if (repeats_ > 0) out_ << "  (" << repeats_ << " more log line" << (repeats_ == 1 ? "" : "s") << " like the last one shown)\n";
    repeats_ = 0;
  }
  static std::string WithoutNumbers(const std::string& line) {
    std::string shape;
    for (char c : line) {
      bool digit = c >= '0' && c <= '9';
      if (!digit)
        shape += c;
      else if (shape.empty() || shape.back() != '#')
        shape += '#';
    }
    return shape;
  }

  // The download panel's error look (its retry button shown) means a download failed. The bot
  // taps retry as a player would, waiting twice as long after each failure, and gives up on a
  // pack after maxTriesPerPack downloads.
  void WatchDownloads() {
    bool shown = app_.world().FindObject("btnRetry") != nullptr;
    bool appeared = shown && !retryShown_;
    retryShown_ = shown;
    if (!appeared) return;
    const std::string pack = AssetBundleManager::lastDownloadedPackId;
    int tries = ++tries_[pack];
    out_ << "  download of " << pack << " failed (try " << tries << " of " << o_.maxTriesPerPack << ")";
    if (tries >= o_.maxTriesPerPack) {
      out_ << ", giving up\n";
      failure_ = "level pack " + pack + " could not be loaded from " + AssetBundleManager::getLevelPackURL(pack) +
                 " after " + std::to_string(tries) + " tries; last error: " + lastError_;
      return;
    }
    double wait = std::ldexp(1.0, tries - 1);
    out_ << ", retrying in " << wait << " s\n";
    Later(wait, [this] {
      engine::TapResult tap = engine::Input::TapObject(app_.world(), "btnRetry");
      if (tap.clicked && tap.error.empty())
        ++retries_;
      else
        failure_ = "the retry button could not be tapped: " + tap.error;
    });
  }

  void OnSelected(const LevelSORef& level, int, bool start) {
    level_ = level;
    if (start) return;
    out_ << "level " << LevelNumber() << " (" << level->stages.size() << " stages) waits on the menu\n";
    Later(0.5, [] { UIManager::OnTapToStartButtonPressed.Raise(); });
  }

  void OnQuestion(int stage) {
    const Stage& s = level_->stages.at(static_cast<size_t>(stage));
    bool wrong = std::bernoulli_distribution(o_.wrongAnswerRate)(random_);
    core::Channel<>* answer = nullptr;
    std::string said;
    if (wrong && s.rightAnswer != 0) {
      answer = s.rightAnswer == 1 ? &UIManager::OnAnswer2ButtonPressed : &UIManager::OnAnswer1ButtonPressed;
      said = s.rightAnswer == 1 ? s.answer2Text : s.answer1Text;
    } else if (wrong && s.hasThirdAnswer) {
      answer = &UIManager::OnAnswer3ButtonPressed;
      said = s.answer3Text;
    } else {
      wrong = false;
      int pick = s.rightAnswer != 0 ? s.rightAnswer : std::uniform_int_distribution<int>(1, 2)(random_);
      answer = pick == 1 ? &UIManager::OnAnswer1ButtonPressed : &UIManager::OnAnswer2ButtonPressed;
      said = pick == 1 ? s.answer1Text : s.answer2Text;
    }
    ++stages_;
    if (wrong) ++wrong_;
    out_ << "  level " << LevelNumber() << " stage " << stage + 1 << ": \"" << s.questText << "\" -> \"" << said << "\""
         << (wrong ? " (wrong)" : "") << "\n";
    Later(0.4, [answer] { answer->Raise(); });
  }

  void OnPass() {
    ++passed_;
    levelBegan_ = app_.world().clock().time();
    out_ << "level " << LevelNumber() << " passed (" << passed_ << "/" << o_.levels << ")\n";
    bool last = passed_ >= o_.levels;
    Later(0.6, [last] {
      UIManager::OnGetNormalReward.Raise();  // the money first, then the transition
      // After the last level the bot goes to the menu, as a player who stops for now; the level
      // counts when the transition ends (OnLeftToMenu).
      if (last)
        UIManager::OnMenuSuccessPanelButtonPressed.Raise();
      else
        UIManager::OnNextButtonPressed.Raise();
    });
  }

  // The level manager stores the progress in this same raise; the run loop stops after it.
  void OnLeftToMenu() {
    if (passed_ >= o_.levels) finished_ = true;
  }

  void OnFail(bool canContinue, int stage) {
    if (canContinue && stage > 0 && std::bernoulli_distribution(0.5)(random_)) {
      ++continues_;
      out_ << "  failed stage " << stage + 1 << ", continuing\n";
      Later(0.6, [] { UIManager::OnContinueWithMoneyButtonPressed.Raise(); });
      return;
    }
    ++restarts_;
    out_ << "  failed stage " << stage + 1 << ", restarting the level\n";
    Later(0.6, [stage] {
      // A first-stage fail restarts by itself after its panel's delay; later ones by the restart button.
      if (stage == 0)
        UIManager::OnDirectFailPanelDelayIsDone.Raise();
      else
        UIManager::OnRestartButtonPressed.Raise();
    });
  }

  int LevelNumber() const {
    auto* lm = app_.world().FindObjectOfType<LevelManager>();
    return lm ? lm->GetCurrentLevel() + 1 : 0;
  }

  struct Due {
    double at;
    std::function<void()> action;
  };
  const AutoplayOptions& o_;
  App& app_;
  std::ostream& out_;
  std::mt19937 random_;
  LevelSORef level_;
  std::vector<Due> due_;
  int logSink_ = 0;
  std::string lastError_, lastLogShape_;
  int repeats_ = 0;
  bool retryShown_ = false;
  std::map<std::string, int> tries_;  // downloads per pack
  double levelBegan_ = 0;
  bool finished_ = false;
  std::optional<std::string> failure_;
  int passed_ = 0, stages_ = 0, wrong_ = 0, continues_ = 0, restarts_ = 0, retries_ = 0;
};

}  // namespace

OptionParser AutoplayCommandLine(AutoplayOptions& out) {
  OptionParser p("tobin autoplay", "A bot plays the game on a data folder and tells what happens.");
  p.Add("--levels", "N", "levels to pass, from 1 to 10000 (default 12)", OptionParser::Whole(out.levels, 1, 10000));
  p.Add("--seed", "N", "seed of the bot's and the app's random numbers (default 1)",
        OptionParser::Whole<std::uint64_t>(out.app.seed, 0, std::numeric_limits<std::uint64_t>::max()));
  p.Add("--wrong", "RATE", "share of questions answered wrong, from 0 to 1 (default 0.2)",
        OptionParser::Real(out.wrongAnswerRate, 0, 1));
  p.Add("--data-dir", "DIR", "the data folder (default " + engine::DefaultDataDir().string() + ")",
        OptionParser::Path(out.app.dataDir));
  p.Add("--assets", "DIR", "the built-in files folder (default " + DefaultAssetsDir().string() + ")",
        OptionParser::Path(out.app.assetsDir));
  p.Add("--pack-server", "URL", "the level pack server's base address (default: the configured one)",
        OptionParser::Address(out.app.packServer));
  return p;
}

int RunAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err) {
  AutoplayOptions o = options;
  if (o.app.dataDir.empty()) o.app.dataDir = engine::DefaultDataDir();
  if (o.app.assetsDir.empty()) o.app.assetsDir = DefaultAssetsDir();
  o.app.logToStderr = false;
  std::unique_ptr<App> app;
  try {
    app = std::make_unique<App>(o.app);
  } catch (const std::exception& e) {
    err << "tobin: " << e.what() << "\n";
    return 1;
  }
  Bot bot(o, *app, out);
  std::optional<std::string> failure = bot.Run();
  bot.Summary();
  if (failure) err << "tobin autoplay: " << *failure << "\n";
  app->Quit();
  bool kept = app->runtime().prefs.AllChangesKept();  // if not, the store said what is lost
  return failure || !kept ? 1 : 0;
}

}  // namespace app
