#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <streambuf>
#include <thread>
#include <utility>

#include "app/EconomyTable.h"
#include "content/AssetBundleManager.h"
#include "core/LevelManager.h"
#include "core/StageManager.h"
#include "economy/ButtonSkinChange.h"
#include "economy/CurrencyManager.h"
#include "economy/PanelSkins.h"
#include "economy/SkinManager.h"
#include "engine/render/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "home/BtnMetaUpgrade.h"
#include "home/BtnUpgradeMap.h"
#include "home/MetaPlaceUpgradeButtons.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/DeltaDNAEndpoint.h"
#include "ui/UIManager.h"

namespace app {

namespace {

// The game takes an energy reference up to a day ahead of the clock as a clock set back and waits
// it out (a run killed and started again leaves one ahead by the game time it played, since the
// bot's clock runs with the game's); past that the reference is read as now. So a unit always
// comes within a day and one period: the bot waits a little longer than that, and no longer.
constexpr double kMostRefillWaitSeconds = 24 * 3600 + 1500;

class Bot {
 public:
  // `snapshots`: where an economy run prints its snapshot lines.
  Bot(const AutoplayOptions& o, App& app, std::shared_ptr<engine::ManualClock> realClock, std::ostream& out,
      std::ostream& snapshots)
      : o_(o), app_(app), realClock_(std::move(realClock)), out_(out), snapshots_(snapshots),
        milestones_(o.economy ? EconomyMilestones(o.levels) : std::vector<int>{}),
        random_(static_cast<std::mt19937::result_type>(o.app.seed)) {
    LevelManager::OnLevelSelected.Join(this, [this](LevelSORef l, int index, bool start) { OnSelected(l, index, start); });
    StageManager::OnIntroAnimEnded.Join(this, [this](int stage) { OnQuestion(stage); });
    StageManager::OnLevelPass.Join(this, [this] { OnPass(); });
    StageManager::OnStageFail.Join(this, [this](bool canContinue, int stage) { OnFail(canContinue, stage); });
    StageManager::OnDoneWithLevel.Join(this, [this] { OnLeftToMenu(); });
    if (o_.economy) CountSpending();
    logSink_ = app_.runtime().log.AddSink([this](engine::Severity s, std::string_view text) { OnLog(s, text); });
  }
  ~Bot() {
    LevelManager::OnLevelSelected.LeaveAll(this);
    StageManager::OnIntroAnimEnded.LeaveAll(this);
    StageManager::OnLevelPass.LeaveAll(this);
    StageManager::OnStageFail.LeaveAll(this);
    StageManager::OnDoneWithLevel.LeaveAll(this);
    StageManager::OnStageFailForEnergySystem.LeaveAll(this);
    StageManager::OnLevelRestarted.LeaveAll(this);
    UIManager::OnContinueWithMoneyButtonPressed.LeaveAll(this);
    BtnMetaUpgrade::OnUpgradeMetaObjectButtonPressed.LeaveAll(this);
    app_.runtime().log.RemoveSink(logSink_);
  }

  // Nothing when the levels were passed and left; else why the bot stopped, in one line.
  std::optional<std::string> Run() {
    auto& clock = app_.world().clock();
    while (!finished_ && !failure_) {
      const double waiting = waitBegan_ >= 0 ? clock.time() - waitBegan_ : 0;
      // A unit comes back every five minutes of the real clock, which runs with the game's: an empty
      // meter is full again after four periods. A wait past that is a refill that never comes.
      if (waiting > kMostRefillWaitSeconds) {
        failure_ = "no energy came back within " + OptionParser::Format(kMostRefillWaitSeconds) +
                   " s of game time on the menu (level " + std::to_string(LevelNumber()) + ")";
        break;
      }
      if (clock.time() - levelBegan_ - waiting > o_.maxSecondsPerLevel) {
        failure_ = "level " + std::to_string(LevelNumber()) + " was not passed within " +
                   OptionParser::Format(o_.maxSecondsPerLevel) + " s of game time";
        break;
      }
      app_.Step(o_.step);
      // The player's day passes as the game does, so an empty energy meter refills while the bot waits.
      if (realClock_) realClock_->Advance(std::chrono::duration<double>(o_.step));
      // Real time has to pass for a download to arrive; only then does the bot slow down.
      if (app_.runtime().web.Active() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      RunDue();
      TapWhatIsIntended();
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

  // The bot acts on the screen only by taps, as a player does: each intention waits a short,
  // human-like pause, then until what it names can be tapped (a button comes alive only once its
  // panel is open, its slide is over and the black screen is clear).
  struct Intent {
    double notBefore = 0;
    std::function<std::string()> target;            // the object to tap now, or empty: not yet
    std::function<void(const std::string&)> tapped;  // what to tell once it has been tapped
  };
  void Intend(double pause, std::function<std::string()> target, std::function<void(const std::string&)> tapped = {}) {
    intents_.push_back({app_.world().clock().time() + pause, std::move(target), std::move(tapped)});
  }
  void Intend(double pause, std::string name) {
    Intend(pause, [name] { return name; });
  }
  // Whether a tap on the object would click its own button right now.
  bool Tappable(const std::string& name) const {
    engine::GameObject* o = app_.world().FindUnique(name);
    if (!o) return false;
    engine::TapResult r = engine::Input::Reach(app_.world(), o->ScreenRect().Center());
    return r.error.empty() && r.receiver && &r.receiver->gameObject() == o;
  }
  void TapWhatIsIntended() {
    const double now = app_.world().clock().time();
    if (intents_.empty() || now + 1e-9 < intents_.front().notBefore || now < nextLook_) return;
    nextLook_ = now + 0.1;  // a look at the screen every tenth of a second is plenty
    if (DeclineTheRatingPrompt()) return;
    Intent& intent = intents_.front();
    const std::string name = intent.target();
    if (name.empty() || !Tappable(name)) return;
    Intent done = std::move(intent);
    intents_.erase(intents_.begin());
    engine::TapResult tap = engine::Input::TapObject(app_.world(), name);
    if (!tap.clicked || !tap.error.empty()) {
      failure_ = name + " could not be tapped: " + tap.error;
      return;
    }
    if (done.tapped) done.tapped(name);
  }

  // The rating prompt (once per install, as level 1's third stage begins) lies over the screen until
  // it is answered. The bot declines it: a rating would open the store page on this machine.
  bool DeclineTheRatingPrompt() {
    if (!Tappable("btnNoThanksRateUs")) return false;
    engine::TapResult tap = engine::Input::TapObject(app_.world(), "btnNoThanksRateUs");
    if (!tap.clicked || !tap.error.empty())
      failure_ = "btnNoThanksRateUs could not be tapped: " + tap.error;
    else
      out_ << "  the rating prompt: no thanks\n";
    return true;
  }

  void OnSelected(const LevelSORef& level, int, bool start) {
    if (!level) {
      // The game selects no level without content; should one come, the bot stops here with its
      // name rather than reading it.
      failure_ = "level " + std::to_string(LevelNumber()) + " was selected without content to play";
      return;
    }
    level_ = level;
    intents_.clear();  // whatever the last level's screen offered is gone
    if (waitBegan_ >= 0) levelBegan_ += app_.world().clock().time() - std::exchange(waitBegan_, -1.0);
    if (start) {
      // A won skin taken with its advert goes on to the next level at once, with no visit to the shops.
      if (snapshotOwed_) TakeSnapshot();
      return;
    }
    out_ << "level " << LevelNumber() << " (" << level->stages.size() << " stages) waits on the menu\n";
    if (snapshotOwed_) {
      VisitShops();
      return;
    }
    // With the meter empty the menu offers a refill instead; the bot declines it and waits for a unit.
    Intend(0.5, [this]() -> std::string {
      if (Tappable(kNoEnergy)) return kNoEnergy;
      return "btnTapToStart";
    }, [this](const std::string& name) {
      if (name == "btnTapToStart") return;
      out_ << "  out of energy, waiting on the menu for a refill\n";
      WaitForRefill();
    });
  }
  // The wait is the game's, not the bot's being stuck: it does not count against the level.
  void WaitForRefill() {
    waitBegan_ = app_.world().clock().time();
    Intend(0, [] { return std::string("btnTapToStart"); }, [this](const std::string&) {
      levelBegan_ += app_.world().clock().time() - waitBegan_;
      waitBegan_ = -1;
    });
  }

  // ---- The spending player (economy runs) ----
  //
  // On the menu after each passed level the bot opens the skin shop (a level gate is lifted only
  // when the shop is built anew). While a skin is for sale there, it saves for the cheapest one and
  // buys it as soon as it can pay; with no skin for sale (each is owned, gated or for an advert) it
  // buys home looks and the next map, cheapest first, while it can pay. Then it starts the next
  // level. It reads the offers from the shop's and the home's own buttons: their state and price.
  struct Offer {
    std::string name;  // the object to tap
    std::int32_t price = 0;
  };
  static void Consider(std::optional<Offer>& best, const engine::Component& button, std::int32_t price) {
    if (!best || price < best->price) best = Offer{button.gameObject().name(), price};
  }
  std::optional<Offer> CheapestSkin() const {
    std::optional<Offer> best;
    if (auto* shop = app_.world().FindObjectOfType<PanelSkins>(true))
      for (const auto& b : shop->buttonSkinChanges)
        if (b && b->skinButtonState == ESkinButtonState::NotOpened && b->notOpenedSkinButtonState == ENotOpenedSkinButtonState::Price)
          Consider(best, *b, b->price);
    return best;
  }
  // The home's buttons were drawn with the balance of the last menu opening or purchase; money only
  // goes down while the bot shops, so a button drawn with its advert face is still out of reach.
  std::optional<Offer> CheapestHomeLook() const {
    std::optional<Offer> best;
    auto* bar = app_.world().FindObjectOfType<MetaPlaceUpgradeButtons>(true);
    if (!bar) return best;
    if (bar->objBtnUpgradeMap && bar->objBtnUpgradeMap->gameObject().activeSelf()) {
      Consider(best, *bar->objBtnUpgradeMap, bar->objBtnUpgradeMap->price);
    } else if (bar->objObjectUpgradeButtons && bar->objObjectUpgradeButtons->activeSelf()) {
      for (const auto& b : bar->btnMetaUpgrades)
        if (b && b->gameObject().activeSelf() && b->buttonState != EMetaUpgradeButtonState::Max) Consider(best, *b, b->price);
    }
    return best;
  }
  std::optional<Offer> Affordable(std::optional<Offer> offer) const {
    if (offer && offer->price <= Money()) return offer;
    return std::nullopt;
  }
  std::int32_t Money() const {
    auto* money = app_.world().FindObjectOfType<CurrencyManager>(true);
    return money ? money->GetMoneyAmount() : 0;
  }

  void VisitShops() {
    meterEmpty_ = false;
    Intend(0.5, [this]() -> std::string { return Tappable(kNoEnergy) ? kNoEnergy : "btnSkins"; }, [this](const std::string& name) {
      if (name != kNoEnergy) return ShopSkins();
      out_ << "  out of energy; the bot shops, then waits on the menu for a refill\n";
      meterEmpty_ = true;
      Intend(0.3, [] { return std::string("btnSkins"); }, [this](const std::string&) { ShopSkins(); });
    });
  }
  void ShopSkins() {
    Intend(0.4, [this]() -> std::string {
      auto offer = Affordable(CheapestSkin());
      return offer ? offer->name : "btnCloseSkinPanel";
    }, [this](const std::string& name) {
      if (name != "btnCloseSkinPanel") {
        out_ << "  bought " << name << "\n";
        return ShopSkins();
      }
      if (!CheapestSkin() && Affordable(CheapestHomeLook()))
        Intend(0.4, [] { return std::string("btnHome"); }, [this](const std::string&) { ShopHome(); });
      else
        LeaveShops();
    });
  }
  void ShopHome() {
    Intend(0.4, [this]() -> std::string {
      auto offer = Affordable(CheapestHomeLook());
      return offer ? offer->name : "btnBackToMenu";
    }, [this](const std::string& name) {
      if (name == "btnBackToMenu") return LeaveShops();
      out_ << "  bought " << name << "\n";
      ShopHome();
    });
  }
  void LeaveShops() {
    TakeSnapshot();
    if (finished_) return;
    if (meterEmpty_)
      WaitForRefill();
    else
      Intend(0.3, "btnTapToStart");
  }

  // The counts the managers do not keep: joined only on economy runs.
  void CountSpending() {
    StageManager::OnStageFailForEnergySystem.Join(this, [this](bool, int) { ++energyTaken_; });
    StageManager::OnLevelRestarted.Join(this, [this] { ++energyGivenBack_; });
    UIManager::OnContinueWithMoneyButtonPressed.Join(this, [this] { ++moneyContinues_; });
    BtnMetaUpgrade::OnUpgradeMetaObjectButtonPressed.Join(this, [this](int) { ++homeUpgrades_; });
  }
  // After a passed level, once its reward is paid and the shopping is done: one line at a milestone.
  void TakeSnapshot() {
    snapshotOwed_ = false;
    if (std::find(milestones_.begin(), milestones_.end(), passed_) != milestones_.end()) {
      EconomySnapshot s;
      s.levels = passed_;
      s.money = Money();
      s.energySpent = energyTaken_ - energyGivenBack_;
      s.continues = moneyContinues_;
      if (auto* skins = SkinManager::instance.get()) {
        const auto& statuses = skins->GetSkinStatuses();
        s.skins = static_cast<std::int64_t>(std::count_if(statuses.begin(), statuses.end(), [](std::int32_t v) { return v != 0; })) - 1;
      }
      s.homeUpgrades = homeUpgrades_;
      snapshots_ << FormatSnapshot(s) << "\n" << std::flush;
    }
    if (passed_ >= o_.levels) finished_ = true;
  }

  void OnQuestion(int stage) {
    const Stage& s = level_->stages.at(static_cast<size_t>(stage));
    bool wrong = std::bernoulli_distribution(o_.wrongAnswerRate)(random_);
    int pick = 0;
    if (wrong && s.rightAnswer != 0) {
      pick = s.rightAnswer == 1 ? 2 : 1;
    } else if (wrong && s.hasThirdAnswer) {
      pick = 3;
    } else {
      wrong = false;
      pick = s.rightAnswer != 0 ? s.rightAnswer : std::uniform_int_distribution<int>(1, 2)(random_);
    }
    const std::string& said = pick == 1 ? s.answer1Text : pick == 2 ? s.answer2Text : s.answer3Text;
    ++stages_;
    if (wrong) ++wrong_;
    out_ << "  level " << LevelNumber() << " stage " << stage + 1 << ": \"" << s.questText << "\" -> \"" << said << "\""
         << (wrong ? " (wrong)" : "") << "\n";
    Intend(0.4, "btnAnswer" + std::to_string(pick));
  }

  // No thanks takes the normal reward and goes on; after the last level the bot goes to the menu,
  // as a player who stops for now. The level counts when the transition ends (OnLeftToMenu).
  void OnPass() {
    ++passed_;
    levelBegan_ = app_.world().clock().time();
    out_ << "level " << LevelNumber() << " passed (" << passed_ << "/" << o_.levels << ")\n";
    if (o_.economy) return LeaveForTheShops();
    const std::string next = passed_ >= o_.levels ? "btnMenuSuccessPanel" : "btnNoThanks";
    // A skin won by this level opens its panel over the success panel: the bot leaves the skin.
    Intend(0.6, [this, next]() -> std::string { return Tappable("btnLoseIt") ? "btnLoseIt" : next; }, [this, next](const std::string& name) {
      if (name != "btnLoseIt") return;
      out_ << "  a skin was won; the bot leaves it\n";
      Intend(0.3, next);
    });
  }

  // The spending player takes the normal reward to the menu, where it shops. A skin won by the level
  // it takes with the advert; the game then goes on to the next level by itself. When no advert
  // comes the panel stays: the bot leaves the skin and goes to the menu.
  void LeaveForTheShops() {
    snapshotOwed_ = true;
    Intend(0.6, [this]() -> std::string { return Tappable("btnGetNewSkin") ? "btnGetNewSkin" : "btnMenuSuccessPanel"; },
           [this](const std::string& name) {
             if (name != "btnGetNewSkin") return;
             out_ << "  a skin was won; the bot watches the advert for it\n";
             Intend(kNoAdvertAfter, [this]() -> std::string { return Tappable("btnLoseIt") ? "btnLoseIt" : ""; },
                    [this](const std::string&) {
                      out_ << "  no advert came; the bot leaves the skin\n";
                      Intend(0.3, "btnMenuSuccessPanel");
                    });
           });
  }

  // The level manager stores the progress in this same raise; the run loop stops after it. An
  // economy run stops after its last snapshot instead.
  void OnLeftToMenu() {
    if (passed_ >= o_.levels && !o_.economy) finished_ = true;
  }

  // A first-stage fail restarts by itself after its panel's delay. Otherwise the bot continues with
  // money when it feels like it and can pay (the button is dead when it cannot), or restarts with
  // the fail panel's button (shown near the counter's end) or the direct-fail panel's.
  void OnFail(bool canContinue, int stage) {
    const std::string failed = "  failed stage " + std::to_string(stage + 1);
    if (stage == 0) {
      ++restarts_;
      out_ << failed << ", restarting the level\n";
      return;
    }
    auto restarted = [this, failed](const std::string& name) {
      if (name == "btnContinueWithMoney") {
        ++continues_;
        out_ << failed << ", continuing\n";
      } else {
        ++restarts_;
        out_ << failed << ", restarting the level\n";
      }
    };
    if (!canContinue) {
      Intend(0.6, [] { return std::string("restartDirectFailPanel"); }, restarted);
      return;
    }
    const bool wantsToContinue = std::bernoulli_distribution(0.5)(random_);
    Intend(0.6, [this, wantsToContinue]() -> std::string {
      if (wantsToContinue && Tappable("btnContinueWithMoney")) return "btnContinueWithMoney";
      return "btnRestartInFailPanel";
    }, restarted);
  }

  int LevelNumber() const {
    auto* lm = app_.world().FindObjectOfType<LevelManager>();
    return lm ? lm->GetCurrentLevel() + 1 : 0;
  }

  struct Due {
    double at;
    std::function<void()> action;
  };
  static constexpr const char* kNoEnergy = "btnNoThanksPanelNoEnergyLeft";
  // Game time after the tap on an advert offer by which the advert has surely come, if it comes.
  static constexpr double kNoAdvertAfter = 10;

  const AutoplayOptions& o_;
  App& app_;
  std::shared_ptr<engine::ManualClock> realClock_;  // none: a clock the bot does not move
  std::ostream& out_;
  std::ostream& snapshots_;
  std::vector<int> milestones_;
  bool snapshotOwed_ = false;  // a level was passed and its snapshot (if a milestone) not yet taken
  bool meterEmpty_ = false;    // the shops were visited with the refill offer declined
  std::int64_t energyTaken_ = 0, energyGivenBack_ = 0, moneyContinues_ = 0, homeUpgrades_ = 0;
  std::mt19937 random_;
  LevelSORef level_;
  std::vector<Due> due_;
  std::vector<Intent> intents_;  // in order: the first must be tapped before the next
  double nextLook_ = 0;
  int logSink_ = 0;
  std::string lastError_, lastLogShape_;
  int repeats_ = 0;
  bool retryShown_ = false;
  std::map<std::string, int> tries_;  // downloads per pack
  double levelBegan_ = 0;
  double waitBegan_ = -1;  // game time the bot began to wait for a refill, or -1
  bool finished_ = false;
  std::optional<std::string> failure_;
  int passed_ = 0, stages_ = 0, wrong_ = 0, continues_ = 0, restarts_ = 0, retries_ = 0;
};

// The game idles on its menu while the SDK's collector endpoint sends what it still holds. Time is
// the frames' unscaled time: an advert left on screen pauses the game clock, not the sending.
void DrainCollector(const AutoplayOptions& o, App& app, engine::ManualClock* realClock, std::ostream& out) {
  if (Tandem::Analytics::CollectorBaseAddress().empty()) return;
  const auto& queue = Tandem::DeltaDNAEndpoint::eventLog;
  auto& clock = app.world().clock();
  const double end = clock.unscaledTime() + o.maxDrainSeconds;
  while (queue.Size() > 0 && clock.unscaledTime() < end) {
    app.Step(o.step);
    if (realClock) realClock->Advance(std::chrono::duration<double>(o.step));
    if (app.runtime().web.Active() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (queue.Size() == 0)
    out << "autoplay: the collector took every event\n";
  else
    out << "autoplay: " << queue.Size() << " events still wait for the collector after " << OptionParser::Format(o.maxDrainSeconds)
        << " s; they stay in the queue file for the next run\n";
}

// A reader that also notes that its option was given.
OptionParser::Reader Noting(bool& given, OptionParser::Reader read) {
  return [&given, read = std::move(read)](const std::string& value) {
    auto refused = read(value);
    if (!refused) given = true;
    return refused;
  };
}

// A null stream: the per-stage lines of an economy run.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

std::vector<int> EconomyMilestones(int levels) {
  std::vector<int> milestones;
  for (int m : {10, 25, 50})
    if (m < levels) milestones.push_back(m);
  milestones.push_back(levels);
  return milestones;
}

OptionParser AutoplayCommandLine(AutoplayOptions& out) {
  OptionParser p("tobin autoplay", "A bot plays the game on a data folder and tells what happens.");
  p.Add("--levels", "N", "levels to pass, from 1 to 10000 (default 12; 50 with --economy)",
        Noting(out.levelsGiven, OptionParser::Whole(out.levels, 1, 10000)));
  p.Add("--seed", "N", "seed of the bot's and the app's random numbers (default 1; with --economy, the first player's)",
        OptionParser::Whole<std::uint64_t>(out.app.seed, 0, std::numeric_limits<std::uint64_t>::max()));
  p.Add("--wrong", "RATE", "share of questions answered wrong, from 0 to 1 (default 0.2)",
        OptionParser::Real(out.wrongAnswerRate, 0, 1));
  p.Add("--data-dir", "DIR",
        "the data folder (default " + engine::DefaultDataDir().string() +
            "); with --economy, a new folder that gets one data folder per player, kept (default: a temporary one)",
        OptionParser::Path(out.app.dataDir));
  p.Add("--assets", "DIR", "the built-in files folder (default " + DefaultAssetsDir().string() + ")",
        OptionParser::Path(out.app.assetsDir));
  p.Add("--pack-server", "URL",
        "the level pack server's base address (default: the configured one; with --economy, a pack server of its own)",
        OptionParser::Address(out.app.packServer));
  p.Add("--collector", "URL", "the analytics event collector's base address (default: the SDK settings' one)",
        OptionParser::Address(out.app.collector));
  p.Add("--economy", "", "plays fresh players as spending players and prints the economy curve as a table", OptionParser::Flag(out.economy));
  p.Add("--players", "N", "with --economy: players, from 1 to 1000 (default 20)",
        Noting(out.playersGiven, OptionParser::Whole(out.players, 1, 1000)));
  p.Add("--jobs", "N", "with --economy: players played at once, from 1 to 256 (default: one per processor core)",
        Noting(out.jobsGiven, OptionParser::Whole(out.jobs, 1, 256)));
  p.Note(
      "The economy curve: each player is a new data folder and seed (--seed, then one more per player), played\n"
      "by a `tobin autoplay` child process (a single player: by this one). The player answers as the bot does (--wrong), continues a later-stage\n"
      "fail with money half the time it can pay and otherwise restarts, watches no advert but the one for a skin\n"
      "won by a level, and after each passed level goes to the menu and shops: while a skin is for sale (not\n"
      "gated, not for an advert) it saves for the cheapest one and buys it as soon as it can pay; with none for\n"
      "sale it buys home looks and the next map, cheapest first, while it can pay. After 10, 25 and 50 levels\n"
      "(as far as --levels goes, and after the last) the table shows the money, the energy spent (fails not given\n"
      "back by a continue), the continues bought, the skins won beyond the first and the home looks raised, read\n"
      "from the game's own managers and channels: for each, the 10th percentile, the median and the 90th\n"
      "percentile over the players, by nearest rank. A line per finished player goes to standard error.");
  return p;
}

std::optional<std::string> CheckAutoplayOptions(AutoplayOptions& o) {
  if (!o.economy) {
    if (o.playersGiven) return "--players is an option of --economy";
    if (o.jobsGiven) return "--jobs is an option of --economy";
    return std::nullopt;
  }
  if (!o.levelsGiven) o.levels = 50;
  if (o.app.seed > std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(o.players - 1))
    return "--seed: with " + std::to_string(o.players) + " players, at most " +
           std::to_string(std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(o.players - 1));
  return std::nullopt;
}

int RunAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err) {
  AutoplayOptions o = options;
  if (o.app.dataDir.empty()) o.app.dataDir = engine::DefaultDataDir();
  if (o.app.assetsDir.empty()) o.app.assetsDir = DefaultAssetsDir();
  o.app.logToStderr = false;
  std::shared_ptr<engine::ManualClock> realClock;
  if (!o.app.realClock) o.app.realClock = realClock = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
  std::unique_ptr<App> app;
  try {
    app = std::make_unique<App>(o.app);
  } catch (const std::exception& e) {
    err << "tobin: " << e.what() << "\n";
    return 1;
  }
  Discard discard;
  std::ostream nowhere(&discard);
  std::ostream& told = o.economy ? nowhere : out;
  // A line is out as soon as it is written, so a person (or a test) watching through a pipe sees
  // each level as it passes, and a killed run leaves every line it wrote.
  const std::ios::fmtflags flags = told.flags();
  told << std::unitbuf;
  Bot bot(o, *app, realClock, told, out);
  std::optional<std::string> failure = bot.Run();
  told.flags(flags);
  bot.Summary();
  DrainCollector(o, *app, realClock.get(), told);
  if (failure) err << "tobin autoplay: " << *failure << "\n";
  app->Quit();
  bool kept = app->runtime().prefs.AllChangesKept();  // if not, the store said what is lost
  return failure || !kept ? 1 : 0;
}

}  // namespace app
