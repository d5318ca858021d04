// The icons of the menu and the in-level HUD on the real game scene: each icon button and stage
// mark is drawn with its picture of the screen's pictures file, as drawn (untinted), and a stage
// mark shows the done picture once its stage is passed.
#include <string>

#include "engine/render/SceneView.h"
#include "ui/GameSceneFixture.h"

namespace {

using testing_support::GameSceneTest;

class ScreenIconsTest : public GameSceneTest {
 protected:
  void SetUp() override { Levels({{{1}, {1}}, {{1}}}); }

  // The picture bytes the draw list holds for the image of the object `name`; null when it is not
  // drawn or drawn as a flat rectangle.
  const std::string* DrawnPicture(const std::string& name) {
    for (const engine::DrawItem& item : engine::SceneView(world()).Build().items) {
      if (item.object->name() != name) continue;
      const auto* image = std::get_if<engine::ImageDraw>(&item.content);
      if (!image || !image->sprite) return nullptr;
      EXPECT_EQ(item.color, engine::Color{}) << name << " is tinted";
      return image->sprite->png.get();
    }
    return nullptr;
  }
};

TEST_F(ScreenIconsTest, EveryIconIsDrawnWithItsShippedPicture) {
  const app::ScreenIcons& icons = config.services.icons;
  struct Case {
    const char* when;
    const char* object;
    const engine::Sprite& icon;
  };
  const Case cases[] = {
      {"menu", "btnSettingsMenu", icons.settings},
      {"menu", "btnOpenPanelLevels", icons.levelSelect},
      {"first stage", "btnSettingsGameplay", icons.settings},
      {"first stage", "imgStages0", icons.unfinishedStage},
      {"first stage", "imgStages1", icons.unfinishedStage},
      {"second stage", "imgStages0", icons.finishedStage},
      {"second stage", "imgStages1", icons.unfinishedStage},
  };
  const auto check = [&](const std::string& when) {
    for (const Case& c : cases) {
      if (c.when != when) continue;
      SCOPED_TRACE(when + ": " + c.object);
      ASSERT_TRUE(c.icon.png) << c.icon.name << ": the game took no picture for it";
      EXPECT_EQ(DrawnPicture(c.object), c.icon.png.get());
    }
  };
  ASSERT_NE(icons.unfinishedStage.png, icons.finishedStage.png) << "the two marks must look different";
  StartGame();
  check("menu");
  StartLevel();
  check("first stage");
  Answer(1);
  Run(kTimeline);
  WaitForQuestion();
  check("second stage");
}

}  // namespace
