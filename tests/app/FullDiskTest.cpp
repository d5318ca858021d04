// A whole run of the bot on a small disk of its own: the pack cache gives way to the progress, so
// every level reported passed is a level stored. Skipped, with the reason, where no tmpfs can be
// mounted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunTobin.h"
#include "engine/services/PrefsStore.h"
#include "support/ChildProcess.h"
#include "support/ListeningLine.h"
#include "support/SmallDisk.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(TOBIN_BINARY_DIR) / "assets";
const fs::path kPacks = fs::path(TOBIN_BINARY_DIR) / "packs";

}  // namespace

// Before, a 6 MiB disk took the packs (5.6 MB) and the journal (1.8 MB), and 120 levels reported
// passed stored level 20.
TEST(FullDisk, OnASmallDiskEveryLevelReportedPassedIsStored) {
  // 6 MiB: less than the packs (about 7 MB), so they cannot all be cached.
  testing_support::SmallDisk disk(6 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  testing_support::ChildProcess server({(fs::path(TOBIN_BINARY_DIR) / "tobin").string(), "packserver", "--port", "0",
                                        "--packs", kPacks.string()});
  ASSERT_TRUE(server.Started());
  std::optional<std::string> first = server.ReadLine();
  ASSERT_TRUE(first.has_value()) << server.Stderr();
  std::optional<int> port = testing_support::ListeningPort(*first);
  ASSERT_TRUE(port.has_value()) << *first;
  const std::string url = "http://127.0.0.1:" + std::to_string(*port) + "/";
  const fs::path data = disk.path() / "data";
  constexpr int kLevels = 80;
  testing_support::ProgramRun run = testing_support::RunTobin(
      {"autoplay", "--levels", std::to_string(kLevels), "--wrong", "0", "--data-dir", data.string(), "--assets",
       kAssets.string(), "--pack-server", url},
      std::chrono::seconds(300));
  EXPECT_EQ(run.status, 0) << run.err << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
  EXPECT_NE(run.out.find("autoplay: " + std::to_string(kLevels) + " levels passed"), std::string::npos) << run.err;
  engine::PrefsStore prefs(data / "prefs.sqlite");
  EXPECT_EQ(prefs.GetInt("level"), kLevels) << "a level reported passed is a level stored";
  server.Signal(SIGTERM);
}
