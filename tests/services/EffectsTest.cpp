// Money rain and hearts on a panel of a headless runtime: the spawn rhythm, the pause kept across a
// disable, what a disable leaves behind, and each piece's random placement and tweens, checked
// against the same seeded draws made in the order the effects make them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/base/Random.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/World.h"
#include "services/HeartParticle.h"
#include "services/MoneyRain.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::GameObject;
using engine::Ref;

constexpr std::uint64_t kSeed = 99;

engine::TemplateRef Piece(const std::string& name) {
  auto t = std::make_shared<engine::ObjectTemplate>();
  t->name = name;
  t->rect = engine::RectTransform{};
  t->components.push_back({"Image", {{"color", {1, 1, 1, 1}}}});
  engine::ComponentRegistry::ValidateTemplate(*t);
  return t;
}

// Runs after the effects in each frame (it is created after them), so it sees a new piece as it
// was spawned, before the frame's tweens move it.
class Sampler : public engine::Component {
 public:
  std::function<void()> sample;

 protected:
  void Update() override {
    if (sample) sample();
  }
};

class EffectsTest : public testing_support::RuntimeFixture {
 protected:
  Sampler* sampler = nullptr;
  GameObject* panel = nullptr;
  MoneyRain* rain = nullptr;
  HeartParticle* hearts = nullptr;

  void SetUp() override { engine::RegisterEngineComponents(); }
  void TearDown() override { world().Clear(); }

  // A closed panel holding both effects, each with two piece templates.
  void Build(float minWait, float maxWait) {
    engine::World::BuildScope scope(world());
    panel = world().CreateUIObject("panel", nullptr, engine::RectTransform::Fill(), false);
    rain = world().CreateUIObject("moneyRain", panel, engine::RectTransform{})->AddComponent<MoneyRain>();
    rain->prefsMoney = {Piece("noteA"), Piece("noteB")};
    hearts = world().CreateUIObject("heartParticle", panel, engine::RectTransform{})->AddComponent<HeartParticle>();
    hearts->prefsHeart = {Piece("heartA"), Piece("heartB")};
    for (CelebrationEffect* e : {static_cast<CelebrationEffect*>(rain), static_cast<CelebrationEffect*>(hearts)}) {
      e->minWaitRate = minWait;
      e->maxWaitRate = maxWait;
    }
    sampler = world().CreateObject("sampler")->AddComponent<Sampler>();
  }
  // Only one effect runs in a test, so that the draws of the other do not interleave.
  void OnlyRain() { hearts->SetEnabled(false); }
  void OnlyHearts() { rain->SetEnabled(false); }

  static std::vector<Ref<GameObject>> Pieces(const CelebrationEffect& e) {
    std::vector<Ref<GameObject>> out;
    for (auto& c : e.gameObject().children())
      if (!c->IsDestroyRequested()) out.push_back(c.get());
    return out;
  }
};

// With equal bounds the first piece comes in the first frame, then one every pause.
TEST_F(EffectsTest, EqualBoundsGiveAFixedRhythmAfterAFirstPieceAtOnce) {
  Build(0.5f, 0.5f);
  OnlyRain();
  Frames(3, 0.125);
  EXPECT_EQ(rain->LivePieces(), 0u) << "closed: nothing falls";
  panel->SetActive(true);
  std::vector<std::size_t> counts;
  for (int frame = 1; frame <= 13; ++frame) {
    runtime->Step(0.125);
    counts.push_back(rain->LivePieces());
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4}));
}

// The pause drawn last survives a disable: an effect enabled again waits that long, not 0.
TEST_F(EffectsTest, ASecondEnableWaitsForTheKeptPause) {
  constexpr double kStep = 1.0 / 64;
  Build(0.3f, 0.9f);
  OnlyRain();
  panel->SetActive(true);
  Frames(1, kStep);
  ASSERT_EQ(rain->LivePieces(), 1u);
  const float kept = rain->nextMoneyRate;
  ASSERT_GE(kept, 0.3f);
  ASSERT_LE(kept, 0.9f);
  Frames(2, kStep);
  panel->SetActive(false);
  EXPECT_FALSE(rain->isRaining);
  panel->SetActive(true);
  EXPECT_EQ(rain->nextMoneyRate, kept);
  EXPECT_EQ(rain->rainCounter, 0.0f);
  int frames = 0;
  while (rain->LivePieces() == 0 && frames < 1000) {
    runtime->Step(kStep);
    ++frames;
  }
  EXPECT_EQ(frames, static_cast<int>(std::ceil(kept / kStep))) << "the first piece after the kept pause of " << kept << " s";
}

// Closing the panel, or disabling the effect, mid-fall: every piece goes at once, and the
// destructions they had scheduled never reach the pieces spawned after the next enable.
TEST_F(EffectsTest, ADisableMidFallRemovesEveryPieceAndItsScheduledDestroyTouchesNothing) {
  for (bool closePanel : {true, false}) {
    SCOPED_TRACE(closePanel ? "panel closed" : "effect disabled");
    Build(1, 1);
    OnlyRain();
    panel->SetActive(true);
    Wait(5.5, 0.125);
    auto first = Pieces(*rain);
    ASSERT_EQ(first.size(), 6u);
    const float fallingY = first.back()->rect.anchoredPosition.y;
    if (closePanel)
      panel->SetActive(false);
    else
      rain->SetEnabled(false);
    EXPECT_EQ(rain->LivePieces(), 0u) << "gone at once";
    Frames(1, 0.125);
    for (auto& piece : first) EXPECT_FALSE(piece) << "destroyed at the end of the frame";
    EXPECT_LT(fallingY, 0.0f) << "it was falling";

    if (closePanel)
      panel->SetActive(true);
    else
      rain->SetEnabled(true);
    // Past the 20 s of the first pieces: every piece of the second enable is still there.
    std::vector<Ref<GameObject>> second;
    for (int frame = 0; frame < 8 * 16; ++frame) {
      runtime->Step(0.125);
      for (auto& p : Pieces(*rain))
        if (std::find_if(second.begin(), second.end(), [&](auto& s) { return s.get() == p.get(); }) == second.end())
          second.push_back(p);
    }
    ASSERT_EQ(second.size(), 16u);
    for (auto& piece : second) EXPECT_TRUE(piece);
    world().Clear();
  }
}

// The first note replayed with the same seed: template, scale, x, duration, spin and fall, drawn
// in that order, the fall's integer from the half-open range -400..-200.
TEST_F(EffectsTest, ABanknoteFallsSpinsAndWaitsOffScreenUntilTwentySecondsAfterItsSpawn) {
  constexpr double kStep = 1.0 / 16;
  Build(30, 30);
  OnlyRain();
  runtime->random.Seed(kSeed);
  engine::Random same(kSeed);
  engine::Vec3 spawnScale;
  engine::Vec2 spawnPosition;
  sampler->sample = [&] {
    if (rain->LivePieces() != 1 || sampler->sample == nullptr) return;
    GameObject* n = Pieces(*rain)[0].get();
    spawnScale = n->transform.localScale;
    spawnPosition = n->rect.anchoredPosition;
    sampler->sample = nullptr;
  };
  panel->SetActive(true);
  Frames(1, kStep);
  auto pieces = Pieces(*rain);
  ASSERT_EQ(pieces.size(), 1u);
  GameObject* note = pieces[0].get();
  EXPECT_EQ(same.Range(30.0f, 30.0f), rain->nextMoneyRate);
  EXPECT_EQ(note->name(), same.Range(0, 2) == 0 ? "noteA" : "noteB");
  const float scale = same.Range(0.75f, 1.25f);
  EXPECT_EQ(spawnScale, (engine::Vec3{scale, scale, scale}));
  EXPECT_EQ(note->transform.localScale, spawnScale) << "the note keeps its size";
  const float x = same.Range(-500.0f, 500.0f);
  EXPECT_EQ(spawnPosition, (engine::Vec2{x, 0}));
  const float duration = same.Range(3.0f, 7.0f);
  const float turn = same.Range(360.0f, 1800.0f);
  const float endY = -3000.0f - static_cast<float>(same.Range(-400, -200));

  Wait(duration + kStep, kStep);
  EXPECT_FLOAT_EQ(note->transform.localEulerAngles.z, turn) << "the full angle, not the shortest way";
  EXPECT_FLOAT_EQ(note->rect.anchoredPosition.y, endY);
  EXPECT_EQ(note->rect.anchoredPosition.x, x);
  Wait(19.5 - world().clock().time(), kStep);
  ASSERT_TRUE(pieces[0]) << "still there after its fall";
  EXPECT_FLOAT_EQ(note->rect.anchoredPosition.y, endY);
  Wait(20.0 + kStep - world().clock().time() + 1e-6, kStep);
  EXPECT_FALSE(pieces[0]) << "destroyed 20 s after its spawn";
}

// Many notes: every value inside its range, the fall's ends reached and never passed.
TEST_F(EffectsTest, BanknoteDrawsStayInTheirRanges) {
  Build(0.001f, 0.001f);
  OnlyRain();
  panel->SetActive(true);
  std::vector<Ref<GameObject>> notes;
  std::vector<float> scales, xs;
  sampler->sample = [&] {
    if (notes.size() == 2000) return;
    notes.push_back(Pieces(*rain).back());
    scales.push_back(notes.back()->transform.localScale.x);
    xs.push_back(notes.back()->rect.anchoredPosition.x);
  };
  Frames(2000, 0.001);
  Wait(7.1, 0.05);
  std::set<float> ends;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    ASSERT_TRUE(notes[i]);
    EXPECT_GE(scales[i], 0.75f);
    EXPECT_LE(scales[i], 1.25f);
    EXPECT_GE(xs[i], -500.0f);
    EXPECT_LE(xs[i], 500.0f);
    const float y = notes[i]->rect.anchoredPosition.y;
    EXPECT_EQ(y, std::round(y)) << "whole units at the end";
    ends.insert(y);
    const float z = notes[i]->transform.localEulerAngles.z;
    EXPECT_GE(z, 360.0f - 1e-3f);
    EXPECT_LE(z, 1800.0f + 1e-3f);
  }
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(*ends.begin(), -2799.0f);
  EXPECT_EQ(*ends.rbegin(), -2600.0f);
}

TEST_F(EffectsTest, AHeartPopsUpAroundTheCentreRisesShrinksAndGoesWhenItsTweensEnd) {
  constexpr double kStep = 1.0 / 64;
  Build(30, 30);
  OnlyHearts();
  runtime->random.Seed(kSeed);
  engine::Random same(kSeed);
  engine::Vec3 spawnScale;
  engine::Vec2 spawnPosition;
  sampler->sample = [&] {
    if (hearts->LivePieces() != 1 || sampler->sample == nullptr) return;
    GameObject* h = Pieces(*hearts)[0].get();
    spawnScale = h->transform.localScale;
    spawnPosition = h->rect.anchoredPosition;
    sampler->sample = nullptr;
  };
  panel->SetActive(true);
  Frames(1, kStep);
  auto pieces = Pieces(*hearts);
  ASSERT_EQ(pieces.size(), 1u);
  GameObject* heart = pieces[0].get();
  same.Range(30.0f, 30.0f);
  EXPECT_EQ(heart->name(), same.Range(0, 2) == 0 ? "heartA" : "heartB");
  const float scale = same.Range(0.75f, 1.25f);
  const int xDistance = same.Range(75, 150), xSign = 2 * same.Range(0, 2) - 1;
  const int yDistance = same.Range(75, 150), ySign = 2 * same.Range(0, 2) - 1;
  const float duration = same.Range(0.5f, 2.0f);
  const float rise = same.Range(100.0f, 200.0f);
  EXPECT_EQ(spawnScale, (engine::Vec3{scale, scale, scale}));
  const float y = static_cast<float>(yDistance * ySign);
  EXPECT_EQ(spawnPosition, (engine::Vec2{static_cast<float>(xDistance * xSign), y}));

  // The last look before it went: one frame short of its tweens' end (they end, and it goes, in
  // the same frame), so within the out-quad ease's last frame of the end values.
  struct Sample {
    float scale = 0, y = 0;
    double time = 0;
  } last;
  const double spawned = world().clock().time();
  while (pieces[0] && world().clock().time() < spawned + duration + 1) {
    last = {heart->transform.localScale.x, heart->rect.anchoredPosition.y, world().clock().time()};
    runtime->Step(kStep);
  }
  EXPECT_FALSE(pieces[0]);
  const double lastFrameShare = (kStep / duration) * (kStep / duration);
  EXPECT_NEAR(last.scale, scale / 4, scale * lastFrameShare + 1e-5) << "shrunk to a quarter";
  EXPECT_NEAR(last.y, y + rise, rise * lastFrameShare + 1e-3) << "risen by its draw";
  EXPECT_LT(last.time, spawned + duration + 1e-6);
  EXPECT_GE(last.time + kStep, spawned + duration - 1e-6) << "gone with the frame its tweens ended in";
}

TEST_F(EffectsTest, HeartDrawsStayInTheirRanges) {
  Build(0.001f, 0.001f);
  OnlyHearts();
  panel->SetActive(true);
  std::set<int> xs, ys;
  std::set<float> scales;
  sampler->sample = [&] {
    GameObject* h = Pieces(*hearts).back().get();
    scales.insert(h->transform.localScale.x);
    xs.insert(static_cast<int>(h->rect.anchoredPosition.x));
    ys.insert(static_cast<int>(h->rect.anchoredPosition.y));
  };
  Frames(3000, 0.001);
  EXPECT_GE(*scales.begin(), 0.75f);
  EXPECT_LE(*scales.rbegin(), 1.25f);
  for (const std::set<int>* axis : {&xs, &ys}) {
    EXPECT_EQ(*axis->begin(), -149);
    EXPECT_EQ(*axis->rbegin(), 149);
    EXPECT_EQ(axis->count(-75), 1u);
    EXPECT_EQ(axis->count(75), 1u);
    EXPECT_EQ(axis->lower_bound(-74), axis->upper_bound(74)) << "never closer than 75 to the centre";
  }
}

}  // namespace
