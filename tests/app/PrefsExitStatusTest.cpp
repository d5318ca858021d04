// What a person sees of a preferences fault: one line on standard error, and an exit status that
// is 1 only when a change is lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/Autoplay.h"
#include "app/HeadlessDriver.h"
#include "support/FileHolderProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(TOBIN_BINARY_DIR) / "assets";
// Counting a level writes "level"; the other writes this early are the energy meter's first check,
// which writes its reference time "lastEnergyEarned" to a store that lacks it, and the SDK's
// first-start keys: "INSTALL_LOGGED" and "tn_install_timestamp" as it starts, "TN_IDFA" a frame later.
const char* kCountALevel = "frames 2\nraise StageManager.OnDoneWithLevel\nframes 2\n";

struct DriverRun {
  int status;
  std::string err;  // the driver's own errors and everything on the process's standard error
};

DriverRun Drive(const fs::path& dataDir, const std::string& script) {
  app::DriverOptions o;
  o.dataDir = dataDir;
  o.assetsDir = kAssets;
  o.script = "test";
  std::istringstream in(script);
  std::ostringstream out, err;
  testing::internal::CaptureStderr();
  int status = app::RunHeadless(o, in, out, err);
  return {status, err.str() + testing::internal::GetCapturedStderr()};
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

long long StoredLevel(const fs::path& prefs) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  long long level = -1;
  if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'level'", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    level = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return level;
}

void SetLayoutVersion(const fs::path& prefs, int version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(prefs.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

TEST(PrefsExitStatus, AHeldFileKeepsTheChangesForTheNextStartAndTheRunSucceeds) {
  testing_support::TempDir data;
  const fs::path prefs = data.path() / "prefs.sqlite";
  testing_support::FileHolderProcess other(prefs);
  ASSERT_EQ(Drive(data.path(), "frames 1\n").status, 0);
  ASSERT_TRUE(other.Hold());
  DriverRun held = Drive(data.path(), kCountALevel);
  EXPECT_EQ(held.status, 0) << held.err;
  EXPECT_EQ(Lines(held.err), 1) << held.err;
  EXPECT_NE(held.err.find("prefs.sqlite.unsaved"), std::string::npos) << held.err;
  EXPECT_EQ(StoredLevel(prefs), -1);
  ASSERT_TRUE(other.Release());
  DriverRun next = Drive(data.path(), "frames 1\n");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(StoredLevel(prefs), 1);
  EXPECT_FALSE(fs::exists(data.path() / "prefs.sqlite.unsaved"));
}

TEST(PrefsExitStatus, ADamagedFileIsMovedAsideSaidOnceAndTheRunSucceeds) {
  testing_support::TempDir data;
  ASSERT_EQ(Drive(data.path(), kCountALevel).status, 0);
  std::ofstream(data.path() / "prefs.sqlite", std::ios::binary) << std::string(8192, 'x');
  DriverRun r = Drive(data.path(), kCountALevel);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("is damaged"), std::string::npos) << r.err;
  EXPECT_EQ(StoredLevel(data.path() / "prefs.sqlite"), 1);
}

TEST(PrefsExitStatus, ALostChangeFailsTheRunOfEveryCommand) {
  testing_support::TempDir data;
  ASSERT_EQ(Drive(data.path(), kCountALevel).status, 0);
  SetLayoutVersion(data.path() / "prefs.sqlite", 2);  // a newer build's file: refused, so nothing can be kept
  DriverRun r = Drive(data.path(), kCountALevel);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("newer than this build reads"), std::string::npos) << r.err;
  // A store that reads as empty makes every start a first one for the SDK. (The advertising
  // identifier is kept only once the advert network has said whether consent applies, after these
  // short runs: it is not among the changes.)
  EXPECT_NE(r.err.find("cannot keep 4 changes"), std::string::npos) << r.err;
  // Without a frame the game scene never starts; the SDK has started all the same.
  DriverRun idle = Drive(data.path(), "echo idle\n");
  EXPECT_EQ(idle.status, 1) << "the SDK's first-start keys are lost again";
  EXPECT_NE(idle.err.find("cannot keep 2 changes"), std::string::npos) << idle.err;
  DriverRun energy = Drive(data.path(), "frames 2\n");
  EXPECT_EQ(energy.status, 1) << "the energy meter's reference time is a change too";
  EXPECT_NE(energy.err.find("cannot keep 3 changes"), std::string::npos) << energy.err;

  app::AutoplayOptions o;
  o.app.dataDir = data.path();
  o.app.assetsDir = kAssets;
  o.levels = 2;
  std::ostringstream out, err;
  testing::internal::CaptureStderr();
  int status = app::RunAutoplay(o, out, err);
  std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.str().find("autoplay: 2 levels passed"), std::string::npos) << out.str();
  EXPECT_EQ(status, 1) << out.str();
  EXPECT_NE(stderrText.find("cannot keep"), std::string::npos) << stderrText;
}

}  // namespace
