#pragma once
// The real game scene, built by the app's own builders from assets/game.json, over levels made in
// the test: a pack of the shapes a test asks for, shipped in the app's files. The screen is played
// by taps through the input path at a fixed step of 0.02 s; every channel raise is traced as
// "Owner.Channel(args)". A test that shows adverts asks for the phone's test-advert network behind
// the SDK's advert manager (UseAdverts), set to be quick: an advert is ready a frame or two after a
// load and ends the frame after it is shown (watched to its reward, unless a test sets another of
// the network's show policies). The skins are the shipped ones (game.json's catalogue, the models
// built from story/hero).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/GameAdManager.h"
#include "app/GameConfig.h"
#include "app/GameScenes.h"
#include "app/scene/HomeBuilder.h"
#include "engine/base/Channel.h"
#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "core/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "economy/EnergyManager.h"
#include "engine/assets/ContentBundle.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/DeviceProfile.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/Endpoint.h"
#include "support/RuntimeFixture.h"
#include "support/TestAdverts.h"
#include "support/TestSkins.h"
#include "services/LightTick.h"
#include "ui/UIManager.h"

namespace testing_support {

// One stage of a test level. Every timeline of a stage lasts `seconds` and ends with the end signal.
struct StageShape {
  int rightAnswer = 1;
  bool thirdAnswer = false;
  bool rewardedAnswer = false;
  bool picture = false;  // the rewarded answer's sprite
};

// Notes the source of every advert show asked for (its AdStarting event).
class AdvertSourceEndpoint : public Tandem::Endpoint {
 public:
  explicit AdvertSourceEndpoint(std::vector<std::string>* sources) : sources_(sources) {}
  Tandem::EndpointType GetLoggerType() override { return Tandem::EndpointType::Bigquery; }
  void Init() override {}
  void Save() override {}
  void LogStandardEvent(Tandem::StandardEventType type, const Tandem::EventParams& p) override {
    if (type != Tandem::StandardEventType::AdStarting) return;
    if (const auto* source = p.Find("ad_source"))
      if (const auto* text = source->get_if<std::string>()) sources_->push_back(*text);
  }
  void LogCustomEvent(const std::string&, const Tandem::EventParams&) override {}
  void Update(float) override {}

 private:
  std::vector<std::string>* sources_;
};

class GameSceneTest : public RuntimeFixture {
 protected:
  static constexpr double kStep = 0.02;
  static constexpr double kTimeline = 0.5;  // every stage timeline of the test levels
  static constexpr double kSlide = 0.4;     // the question's slide, from game.json

  TempDir appFiles;
  app::GameConfig config = LoadConfig();
  std::vector<std::string> trace;
  UIManager* ui = nullptr;
  std::unique_ptr<TestAdverts> adverts;    // the phone of the current start, when UseAdverts was asked
  std::vector<std::string> advertSources;  // every show asked for, across starts
  std::optional<engine::DeviceProfile> device;  // none: the default Android phone

  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    RegisterLevelAssetKind();
  }
  // game.json as shipped, with the skins' models the content tool makes of the shipped sources and
  // the home's and the screen's pictures the build put among the app's files.
  static app::GameConfig LoadConfig() {
    app::GameConfig c = app::GameConfig::Load(std::filesystem::path(TOBIN_SOURCE_DIR) / "assets/game.json");
    c.skinModels = ShippedSkinModels();
    app::LoadHomePictures(std::filesystem::path(TOBIN_BINARY_DIR) / "assets", c.home);
    app::LoadScreenPictures(std::filesystem::path(TOBIN_BINARY_DIR) / "assets", c.services);
    return c;
  }
  void TearDown() override {
    engine::SetChannelTrace({});
    adverts.reset();
    world().Clear();
  }

  // The levels of the app's pack, in order (level 1 first); the scene's level count follows them.
  void Levels(const std::vector<std::vector<StageShape>>& levels) {
    std::ofstream(appFiles.path() / "pack-1", std::ios::binary) << MakeShapedPack(levels);
    LevelPackInfo pack{"pack-1", true, {}};
    for (std::size_t n = 1; n <= levels.size(); ++n) pack.levels.push_back(static_cast<int>(n));
    config.levelPacks.LevelPackInfos = {pack};
    config.levels.totalNumberOfLevels = static_cast<int>(levels.size());
  }

  // A fresh install on the app's files (an empty data folder: no preferences, no download cache):
  // `before` may write the preferences (money, energy, level) and the development flag, then the
  // scene is built and run until the first level waits on the menu.
  void StartGame(const std::function<void(engine::Runtime&)>& before = {}) {
    world().Clear();
    adverts.reset();
    runtime.reset();
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.path())) std::filesystem::remove_all(entry.path());
    runtime = MakeGameRuntime();
    // The rating prompt opens over the first level's third stage and takes the taps meant for the
    // screen until it is answered: these tests play as a player who has answered it already.
    runtime->prefs.SetInt("ShowedRateUs", 1);
    if (before) before(*runtime);
    trace.clear();
    engine::SetChannelTrace([this](std::string_view name, const nlohmann::json& args) {
      std::string a = args.dump();
      trace.push_back(std::string(name) + "(" + a.substr(1, a.size() - 2) + ")");
    });
    if (useAdverts_) {
      adverts = std::make_unique<TestAdverts>(*runtime, kQuickAdverts);
      Tandem::Analytics::AddEndpoint(std::make_shared<AdvertSourceEndpoint>(&advertSources));
      ApplyAdverts();
    }
    app::BuildGameScene(world(), config);
    ui = world().FindObjectOfType<UIManager>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(RunUntil([this] { return Active("panelMenu") && !Active("downloadPanel"); }, 2)) << "no menu";
  }

  // The runtime of a start: the app's files, the fixture's data folder and real clock, `device`.
  std::unique_ptr<engine::Runtime> MakeGameRuntime() {
    engine::RuntimeOptions o;
    o.dataDir = dataDir.path();
    o.assetsDir = appFiles.path();
    o.logToStderr = false;
    o.realClock = realClock;
    o.device = device;
    return std::make_unique<engine::Runtime>(std::move(o));
  }

  // From the next StartGame on, the adverts come from the test-advert network.
  void UseAdverts() { useAdverts_ = true; }
  // Whether the network has adverts, and whether the next ones are watched to their reward (or fail
  // to display). Runs frames until one is ready when there are adverts.
  void SetAdverts(bool available, bool watched) { SetAdvertPolicy(!available ? "none" : watched ? "watch" : "fail"); }
  // The network's show policy in the driver's words ("close-early", "late-reward 0.5"); runs frames
  // until an advert is ready unless the policy is "none".
  void SetAdvertPolicy(const std::string& policy) {
    policy_ = policy;
    if (!adverts) return;
    ApplyAdverts();
    if (policy != "none") {
      ASSERT_TRUE(RunUntil([this] { return adverts->manager->IsRewardedAdAvailable(); }, 5)) << "no advert came";
    }
  }
  // Until no advert shows and the game runs again (the manager waits 1 s after a close without reward).
  bool RunUntilAdvertOver() {
    return RunUntil([this] { return !adverts->network().IsShowing() && runtime->world.clock().timeScale() == 1; }, 3);
  }

  // Frames until `done` holds, at most `seconds` of game time; false when it never did.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const long frames = std::lround(seconds / kStep);
    for (long i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  void Step() { runtime->Step(kStep); }
  // Whole frames: 0.5 s are 25 of them.
  void Run(double seconds) {
    const long frames = std::lround(seconds / kStep);
    for (long i = 0; i < frames; ++i) Step();
  }

  // Taps that must click, with what went wrong otherwise.
  void Press(const std::string& name) {
    engine::TapResult r = Tap(name);
    ASSERT_TRUE(r.clicked && r.error.empty()) << "tap " << name << ": " << r.error;
  }

  engine::GameObject* Object(const std::string& name) const {
    engine::GameObject* o = runtime->world.FindObject(name, true);
    EXPECT_NE(o, nullptr) << "no object " << name;
    return o;
  }
  bool Active(const std::string& name) const {
    engine::GameObject* o = Object(name);
    return o && o->activeInHierarchy();
  }
  std::string TextOf(const std::string& name) const {
    engine::GameObject* o = Object(name);
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<no label>";
  }
  bool Alive(const std::string& name) const {
    engine::GameObject* o = Object(name);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    return button && button->IsInteractable();
  }
  std::string SpriteOf(const std::string& name) const {
    engine::GameObject* o = Object(name);
    auto* image = o ? o->GetComponent<engine::Image>() : nullptr;
    return image && image->sprite ? image->sprite->name : "";
  }
  float FillOf(const std::string& name) const {
    engine::GameObject* o = Object(name);
    auto* image = o ? o->GetComponent<engine::Image>() : nullptr;
    return image ? image->fillAmount : -1;
  }
  // The one full-screen panel open, or "none" (or "several").
  std::string OpenPanel() const {
    std::string open = "none";
    for (const char* p : {"panelHome", "panelMenu", "panelGameplay", "panelSuccess", "panelFail", "panelDirectFail"})
      if (Active(p)) open = open == "none" ? p : "several";
    return open;
  }

  int Count(const std::string& line) const { return static_cast<int>(std::count(trace.begin(), trace.end(), line)); }
  bool Saw(const std::string& line) const { return Count(line) > 0; }
  // The position of the first raise with that line, or trace.size().
  std::size_t First(const std::string& line) const {
    return static_cast<std::size_t>(std::find(trace.begin(), trace.end(), line) - trace.begin());
  }

  CurrencyManager& Money() const { return *runtime->world.Service<CurrencyManager>(); }
  EnergyManager& Energy() const { return *runtime->world.Service<EnergyManager>(); }

  // From the menu: tap to start, then wait for the first question to be answerable.
  void StartLevel() {
    Press("btnTapToStart");
    WaitForQuestion();
  }
  void WaitForQuestion() {
    ASSERT_TRUE(RunUntil([this] { return Alive("btnAnswer1"); }, kTimeline + kSlide + 1)) << "no question";
  }
  // Answers and runs until the next question, or the end of the level or the stage.
  void Answer(int answer) { Press("btnAnswer" + std::to_string(answer)); }
  // From the menu, on a level of two stages answered right by 1: passes both, to the success panel.
  void PassTheLevel() {
    StartLevel();
    Answer(1);
    Run(kTimeline);
    WaitForQuestion();
    Answer(1);
    ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, kTimeline + 0.2));
  }
  // From the menu, on a level whose first two stages are answered right by 1: passes the first
  // stage and fails the second, to the fail panel with the continue offer.
  void FailTheSecondStage() {
    StartLevel();
    Answer(1);
    Run(kTimeline);
    WaitForQuestion();
    Answer(2);
    ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelFail"; }, kTimeline + 0.2));
  }

  static std::string MakeShapedPack(const std::vector<std::vector<StageShape>>& levels) {
    using nlohmann::json;
    json timeline = {{"duration", kTimeline},
                     {"signals", {{{"time", kTimeline}, {"receiver", "TimelineEventHandler.EndIntroAnimation"}}}}};
    json tmpl = {{"name", "Scene"},
                 {"components", {{{"type", "TimelinePlayer"}, {"fields", {{"timeline", timeline}}}},
                                 {{"type", "TimelineEventHandler"}, {"fields", json::object()}}}}};
    std::vector<engine::BundleAsset> assets{{"Scene", "template", tmpl},
                                            {"Pic", "sprite", {{"width", 64}, {"height", 64}, {"color", {1, 1, 1, 1}}}}};
    for (std::size_t n = 0; n < levels.size(); ++n) {
      json stages = json::array();
      for (std::size_t k = 0; k < levels[n].size(); ++k) {
        const StageShape& s = levels[n][k];
        const std::string tag = std::to_string(n + 1) + "." + std::to_string(k + 1);
        json stage = {{"pdIntroIdle", "Scene"}, {"pdIntro", "Scene"}, {"pdSuccess", "Scene"}, {"pdFail", "Scene"},
                      {"pdRewardedAnswer", "Scene"}, {"questText", "Question " + tag}, {"answer1Text", "One " + tag},
                      {"answer2Text", "Two " + tag}, {"rightAnswer", s.rightAnswer}};
        if (s.thirdAnswer) stage.update({{"hasThirdAnswer", true}, {"answer3Text", "Three " + tag}});
        if (s.rewardedAnswer) stage.update({{"hasRewardedAnswer", true}, {"rewardedAnswerText", "Advert " + tag}});
        if (s.picture) stage["rewardedAnswerSprite"] = "Pic";
        stages.push_back(stage);
      }
      assets.push_back({"Level " + std::to_string(n + 1), "level", {{"stages", stages}}});
    }
    return engine::ContentBundle::Write(assets);
  }

 private:
  static constexpr const char* kQuickAdverts =
      R"({"ads": {"initDelay": 0, "onScreenSeconds": 0, "closeEarlySeconds": 0, "defaultUnit": {"loadDelay": 0}}})";
  void ApplyAdverts() {
    const auto policy = platform::AdShowPolicy::Parse(policy_);
    ASSERT_TRUE(policy) << "no advert policy '" << policy_ << "'";
    adverts->network().SetShowPolicy(*policy);
  }
  bool useAdverts_ = false;
  std::string policy_ = "watch";
};

}  // namespace testing_support
