// The celebration effects on the real game scene: the banknotes falling over the success panel are
// the pictures of the screen's pictures file, as the screen draws them.
#include <set>

#include "engine/render/SceneView.h"
#include "ui/GameSceneFixture.h"

namespace {

using testing_support::GameSceneTest;

class CelebrationTest : public GameSceneTest {
 protected:
  void SetUp() override { Levels({{{1}}, {{1}}}); }
};

TEST_F(CelebrationTest, TheMoneyRainOverTheSuccessPanelDrawsTheShippedBanknotePictures) {
  std::set<const std::string*> shipped;  // the PNG bytes the game took from the built file
  for (const auto& piece : config.services.moneyRain.pieces) shipped.insert(piece.picture.png.get());
  ASSERT_FALSE(shipped.count(nullptr)) << "a shipped banknote without its picture";
  StartGame();
  StartLevel();
  Answer(1);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, kTimeline + 0.2));
  engine::GameObject* rain = Object("moneyRain");
  ASSERT_TRUE(RunUntil([&] { return rain->children().size() >= 3; }, 2)) << "no banknotes fell";

  std::size_t notes = 0;
  for (const engine::DrawItem& item : engine::SceneView(world()).Build().items) {
    if (item.object->parent() != rain) continue;
    ++notes;
    const auto* image = std::get_if<engine::ImageDraw>(&item.content);
    ASSERT_NE(image, nullptr) << item.object->name();
    ASSERT_NE(image->sprite, nullptr) << "a banknote drawn as a flat rectangle";
    EXPECT_TRUE(shipped.count(image->sprite->png.get())) << image->sprite->name;
    EXPECT_EQ(item.color, engine::Color{}) << "untinted";
  }
  EXPECT_EQ(notes, rain->children().size());
}

}  // namespace
