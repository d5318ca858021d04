// The SDK's persistent screens may exist before the game scene is built (the advert manager shows
// the consent screen as soon as the mediation SDK starts); the scene builder refuses any name an
// object already holds, so the two must never share a name; and the screens must stay over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/App.h"
#include "engine/render/Input.h"
#include "core/LevelManager.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/consent/ConsentScreen.h"
#include "support/TempDir.h"

namespace {

TEST(SdkScreensInTheGame, TheGameSceneBuildsBesideScreensThatCameFirstAndStaysUnderThem) {
  testing_support::TempDir data;
  app::AppOptions o;
  o.dataDir = data.path();
  o.assetsDir = app::DefaultAssetsDir();
  o.logToStderr = false;
  app::App game(o);
  ASSERT_EQ(game.world().FindObjectOfType<LevelManager>(true), nullptr) << "the game scene is not built yet";
  Tandem::ConsentScreen::DisplayConsentScreen(0);
  Tandem::Analytics::CreateABTests({{0.5f, "shop", 2}});
  Tandem::Analytics::ShowABTestPanel();  // kept across scene loads too
  for (int i = 0; i < 30 && !game.world().FindObjectOfType<LevelManager>(true); ++i) game.Step(1.0 / 30);
  ASSERT_NE(game.world().FindObjectOfType<LevelManager>(true), nullptr);
  // The builder would have thrown; no name is shared by an SDK screen and the game either way.
  auto inSdk = [](const std::string& path) { return path.starts_with("DataCanvas/") || path.starts_with("ABTestCanvas/"); };
  for (const auto& [name, paths] : game.world().DuplicateNames()) {
    const bool sdk = std::any_of(paths.begin(), paths.end(), inSdk);
    const bool elsewhere = !std::all_of(paths.begin(), paths.end(), inSdk);
    EXPECT_FALSE(sdk && elsewhere) << "'" << name << "' is at " << paths.front() << " and " << paths.back();
  }
  // And drawn over the game, so its buttons take the taps.
  Tandem::Analytics::HideABTestPanel();
  game.Step(1.0 / 30);
  engine::TapResult r = engine::Input::TapObject(game.world(), "page1AcceptButton");
  EXPECT_TRUE(r.clicked && r.error.empty()) << r.error;
}

}  // namespace
