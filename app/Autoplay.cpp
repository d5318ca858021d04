#include "app/Autoplay.h"

#include <functional>
#include <ostream>
#include <random>
#include <thread>

#include "content/AssetBundleManager.h"
#include "core/LevelManager.h"
#include "core/StageManager.h"
#include "engine/ui/Input.h"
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
  }
  ~Bot() {
    LevelManager::OnLevelSelected.LeaveAll(this);
    StageManager::OnIntroAnimEnded.LeaveAll(this);
    StageManager::OnLevelPass.LeaveAll(this);
    StageManager::OnStageFail.LeaveAll(this);
  }

  bool Run() {
    auto& clock = app_.world().clock();
    while (passed_ < o_.levels) {
      if (clock.time() > o_.maxGameSeconds) return false;
      app_.Step(o_.step);
      // Real time has to pass for a download to arrive; only then does the bot slow down.
      if (app_.runtime().web.Active() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      RunDue();
      RetryFailedDownload();
    }
    return true;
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
  void RetryFailedDownload() {
    engine::GameObject* retry = app_.world().FindObject("btnRetry");
    if (!retry || retryPending_) return;
    retryPending_ = true;
    Later(1.0, [this] {
      retryPending_ = false;
      if (engine::Input::TapObject(app_.world(), "btnRetry").clicked) {
        ++retries_;
        out_ << "  download failed, retrying\n";
      }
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
    out_ << "level " << LevelNumber() << " passed (" << passed_ << "/" << o_.levels << ")\n";
    if (passed_ >= o_.levels) return;
    Later(0.6, [] {
      UIManager::OnGetNormalReward.Raise();  // the money first, then the transition
      UIManager::OnNextButtonPressed.Raise();
    });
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
  bool retryPending_ = false;
  int passed_ = 0, stages_ = 0, wrong_ = 0, continues_ = 0, restarts_ = 0, retries_ = 0;
};

}  // namespace

std::optional<std::string> ParseAutoplayOptions(const std::vector<std::string>& args, AutoplayOptions& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return a + " needs a value";
    const std::string& v = args[++i];
    try {
      if (a == "--levels") {
        out.levels = std::stoi(v);
        if (out.levels < 1) return "--levels must be at least 1";
      } else if (a == "--seed") {
        out.app.seed = std::stoull(v);
      } else if (a == "--wrong") {
        out.wrongAnswerRate = std::stod(v);
        if (out.wrongAnswerRate < 0 || out.wrongAnswerRate > 1) return "--wrong must be from 0 to 1";
      } else if (a == "--data-dir") {
        out.app.dataDir = v;
      } else if (a == "--assets") {
        out.app.assetsDir = v;
      } else if (a == "--pack-server") {
        out.app.packServer = v;
      } else {
        return "unknown option " + a;
      }
    } catch (const std::exception&) {
      return a + ": not a number: " + v;
    }
  }
  return std::nullopt;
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
  app->runtime().log.AddSink([&out](engine::Severity s, std::string_view text) {
    if (s >= engine::Severity::Warning) out << "  [" << engine::SeverityName(s) << "] " << text << "\n";
  });
  Bot bot(o, *app, out);
  bool ok = bot.Run();
  bot.Summary();
  if (!ok) err << "tobin: autoplay gave up after " << o.maxGameSeconds << " s of game time\n";
  return ok ? 0 : 1;
}

}  // namespace app
