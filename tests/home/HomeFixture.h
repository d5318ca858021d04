#pragma once
// The real game scene with a small home of the test's own (unless a test keeps the shipped one):
// three maps of 3, 2 and 1 objects on a bar of four buttons, so spare buttons, map completion and
// the last map are a few taps away. Every publication of the home is recorded with the balance and
// the tick count at that moment; preferences writes join the channel trace as "pref key=value".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/SkinManager.h"
#include "home/HomeContent.h"
#include "home/MetaPlaceManager.h"
#include "ui/GameSceneFixture.h"

namespace testing_support {

class HomeTest : public GameSceneTest {
 protected:
  // What one OnMetaPlaceUpdated carried, and the state of the game when it came.
  struct Publication {
    std::vector<int> prices;  // the next look's price per object, -1 for a finished one
    bool areAllMax = false;
    int money = 0;
    int ticks = 0;
  };

  // Prices of the small home: map 0 has objects of 2, 1 and 3 looks.
  static HomeContent SmallHome() {
    HomeContent home;
    home.buttons = 4;
    home.upgradeWithMoney = {"mapMoney", 200, 200, "", {0, 1, 0, 1}};
    home.upgradeWithAd = {"mapAdvert", 200, 200, "", {1, 0.5f, 0, 1}};
    home.figures = {"figure0", "figure1", "figure2"};
    home.camLocations = {{{0, 10, -20}, {15, 0, 0}}, {{5, 12, -18}, {20, 30, 0}}, {{-5, 14, -16}, {25, -40, 5}}};
    auto object = [](const std::string& name, std::vector<int> prices) {
      HomeContent::Object o;
      o.name = name;
      o.icon = {name + "Icon", 200, 200, "", {}};
      o.maxIcon = {name + "Max", 200, 200, "", {}};
      for (int p : prices) {
        HomeContent::Look look;
        look.price = p;
        look.picture = {name + std::to_string(o.looks.size() + 1), 100, 80, "", {}};
        o.looks.push_back(look);
      }
      return o;
    };
    home.maps = {{{object("A", {10, 20}), object("B", {30}), object("C", {40, 50, 60})}, {}},
                 {{object("D", {100}), object("E", {150, 250})}, {}},
                 {{object("F", {5})}, {}}};
    return home;
  }

  void SetUp() override {
    Levels({{{1}}, {{1}}});
    config.home = SmallHome();
  }
  void TearDown() override {
    MetaPlaceManager::OnMetaPlaceUpdated.Leave(this, tag_);
    GameSceneTest::TearDown();
  }

  // A fresh install with `money` (and whatever `before` stores), waiting on the menu.
  void StartHome(int money = 0, const std::function<void(engine::Runtime&)>& before = {}) {
    StartGame([&](engine::Runtime& rt) {
      rt.prefs.SetInt("money", money);
      if (before) before(rt);
      Observe();
    });
  }

  // The app quit and started again on the same data folder, as a phone would.
  void Restart() {
    world().Clear();
    runtime.reset();
    runtime = MakeGameRuntime();
    trace.clear();
    publications.clear();
    Observe();
    app::BuildGameScene(world(), config);
    ui = world().FindObjectOfType<UIManager>();
    ASSERT_TRUE(RunUntil([this] { return Active("panelMenu"); }, 2)) << "no menu after the restart";
  }

  void OpenHome() {
    Press("btnHome");
    ASSERT_TRUE(RunUntil([this] { return Active("panelHome"); }, 1)) << "no home panel";
    Run(0.6);  // the black screen opens again
  }
  void BackToMenu() {
    Press("btnBackToMenu");
    ASSERT_TRUE(RunUntil([this] { return Active("panelMenu"); }, 1)) << "no menu";
    Run(0.6);
  }

  MetaPlaceManager& Home() const { return *world_().FindObjectOfType<MetaPlaceManager>(true); }
  int Stored(const std::string& key, int def = -100) const { return runtime->prefs.GetInt(key, def); }
  bool HasKey(const std::string& key) const { return runtime->prefs.HasKey(key); }
  const Publication& Last() const { return publications.back(); }
  // Which look of map m, object i shows (-1: none), as the scene shows it.
  int LookShown(int map, int object) const {
    const std::string parent = "metaMaps" + std::to_string(map) + "/metaMapObjectParents" + std::to_string(object);
    int shown = -1, count = 0;
    for (int k = 0;; ++k) {
      engine::GameObject* look = runtime->world.FindObject(parent + "/metaMapObjects" + std::to_string(k), true);
      if (!look) break;
      if (look->activeSelf()) shown = k, ++count;
    }
    return count > 1 ? -2 : shown;
  }
  // The face a bar button shows: "money", "advert", "max", "hidden", or "several".
  std::string Face(int button) const {
    const std::string b = "btnMetaUpgrades" + std::to_string(button);
    if (!Object(b)->activeSelf()) return "hidden";
    std::string face;
    for (auto [part, name] : {std::pair{"objHasEnoughMoney", "money"}, {"objWatchReward", "advert"}, {"objMax", "max"}})
      if (Object(b + "/" + part)->activeSelf()) face = face.empty() ? name : "several";
    return face.empty() ? "none" : face;
  }
  // Taps object button i `times` times, each one clicking.
  void Upgrade(int button, int times = 1) {
    for (int n = 0; n < times; ++n) Press("btnMetaUpgrades" + std::to_string(button));
  }

  std::vector<Publication> publications;

 private:
  engine::World& world_() const { return runtime->world; }
  void Observe() {
    runtime->prefs.SetWriteHook([this](const std::string& key, const engine::PrefValue& v) {
      if (auto* i = std::get_if<std::int64_t>(&v)) trace.push_back("pref " + key + "=" + std::to_string(*i));
    });
    MetaPlaceManager::OnMetaPlaceUpdated.Leave(this, tag_);
    publications.clear();
    tag_ = MetaPlaceManager::OnMetaPlaceUpdated.Join(this, [this](std::vector<MetaPlaceManager::MetaMapObjectInfoStruct> records,
                                                                   bool areAllMax) {
      Publication p;
      for (auto& r : records) p.prices.push_back(r.metaMapObject ? r.metaMapObject->needForUpgrade : -1);
      p.areAllMax = areAllMax;
      p.money = Money().money;
      p.ticks = LightTick::Given();
      publications.push_back(p);
    });
  }
  std::uint64_t tag_ = 0;
};

}  // namespace testing_support
