// `--development`: the command line's flag reaches the engine's development-build flag.
#include <gtest/gtest.h>

#include <sstream>

#include "app/App.h"
#include "app/HeadlessDriver.h"
#include "engine/runtime/Facades.h"
#include "support/TempDir.h"

namespace {

// Follows the flag along its whole path, once without it and once with it: parsed arguments fill
// the driver's options, those are copied into the app's options, and the running game must report
// the same value through its runtime and through the static facade.
TEST(DevelopmentBuild, TheFlagIsOffUnlessAskedFor) {
  for (bool asked : {false, true}) {
    app::DriverOptions o;
    std::ostringstream out, err;
    std::vector<std::string> args{"--seed", "3"};
    if (asked) args.push_back("--development");
    // An empty result means parsing ended without an exit status, so the caller may go on.
    EXPECT_EQ(app::DriverCommandLine(o).Parse(args, out, err), std::nullopt) << err.str();
    EXPECT_EQ(o.development, asked);

    testing_support::TempDir data;
    app::AppOptions a;
    a.dataDir = data.path();
    a.assetsDir = app::DefaultAssetsDir();
    a.logToStderr = false;
    a.developmentBuild = o.development;
    app::App game(a);
    EXPECT_EQ(game.runtime().app.isDevelopmentBuild, asked);
    EXPECT_EQ(engine::Application::isDevelopmentBuild(), asked);
  }
}

}  // namespace
