// The preferences on a disk that fills up: progress wins over what else is on the disk, the side
// file has room of its own when nothing else is left, the journal stays small, and a file that lost
// its pages is said, not taken in silence for a new player.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/PrefsStore.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PrefsFullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override { log_.SetStderrEnabled(false); }
  PrefsOptions Options() {
    PrefsOptions o;
    o.log = &log_;
    o.notices = &notices_;
    o.retryInterval = std::chrono::milliseconds(0);
    return o;
  }
  std::size_t NoticesWith(const std::string& part) const {
    std::istringstream in(notices_.str());
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
  }
  // A value of a couple of kilobytes, so each write needs fresh pages of the journal.
  static std::string Big(int i) { return std::string(2048, static_cast<char>('a' + i % 26)); }

  Log log_;
  std::ostringstream notices_;
};

// Before, SQLite took a zero-byte file for a new database and the player started afresh unheard.
TEST_F(PrefsFullDiskTest, AZeroByteFileIsSaidOnce) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  std::ofstream(file).close();
  {
    PrefsStore store(file, Options());
    EXPECT_EQ(store.GetInt("level", -1), -1);
    store.SetInt("level", 3);
  }
  EXPECT_EQ(NoticesWith("is empty (0 bytes)"), 1u) << notices_.str();
  notices_.str("");
  PrefsStore again(file, Options());
  EXPECT_EQ(again.GetInt("level"), 3);
  EXPECT_EQ(NoticesWith("is empty"), 0u) << "a file with its pages is not said: " << notices_.str();
}

// A write that fails for space asks the store's neighbours for room (the runtime hands it the pack
// cache's eviction) and is tried again at once, so the progress never waits behind cached packs.
TEST_F(PrefsFullDiskTest, AWriteThatFailsForSpaceGetsRoomAndLandsAtOnce) {
  testing_support::SmallDisk disk(2 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const fs::path file = disk.path() / "prefs.sqlite";
  const fs::path cache = disk.path() / "cache";
  fs::create_directories(cache);
  int asked = 0;
  {
    PrefsStore store(file, Options());
    store.SetInt("level", 1);
    for (int i = 0; i < 8; ++i) disk.FillLeaving(cache / ("pack-" + std::to_string(i)), (7 - i) * 4096);
    store.SetMakeRoom([&] {
      ++asked;
      for (int i = 0; i < 8; ++i)
        if (fs::remove(cache / ("pack-" + std::to_string(i)))) return true;
      return false;
    });
    for (int i = 0; i < 40; ++i) store.SetString("key" + std::to_string(i), Big(i));
    store.SetInt("level", 2);
    EXPECT_TRUE(store.AllChangesKept());
  }
  EXPECT_GT(asked, 0) << "the disk never filled: the test proves nothing";
  EXPECT_EQ(NoticesWith("cannot write"), 0u) << notices_.str();
  PrefsStore again(file, Options());
  EXPECT_EQ(again.GetInt("level"), 2);
  EXPECT_EQ(again.GetString("key39"), Big(39));
}

// With nothing left on the disk and nothing to give up, the store says so once, and Save still
// keeps the session's changes in the side file, in the room set aside when the store opened; the
// next start applies them.
TEST_F(PrefsFullDiskTest, WithNothingLeftTheSideFileTakesTheChangesInItsReservedRoom) {
  testing_support::SmallDisk disk(1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const fs::path file = disk.path() / "prefs.sqlite";
  const fs::path filler = disk.path() / "filler";
  {
    PrefsStore store(file, Options());
    store.SetInt("level", 1);
    disk.FillLeaving(filler, 0);
    for (int i = 0; i < 20; ++i) store.SetString("key" + std::to_string(i), Big(i));
    store.SetInt("level", 7);
    EXPECT_FALSE(store.AllChangesKept()) << "the disk took the writes: the test proves nothing";
    EXPECT_TRUE(store.Save()) << notices_.str();
    EXPECT_TRUE(store.AllChangesKept());
  }
  EXPECT_EQ(NoticesWith("cannot write"), 1u) << "said once: " << notices_.str();
  fs::remove(filler);
  PrefsStore again(file, Options());
  EXPECT_EQ(again.GetInt("level"), 7);
  EXPECT_EQ(again.GetString("key19"), Big(19));
}

// The journal is folded in and cut back as the store writes: left to SQLite's defaults it grew to
// megabytes that a nearly full disk then lacked.
TEST_F(PrefsFullDiskTest, TheJournalStaysSmall) {
  // On a tmpfs where one can be mounted: each set is synced, which a real disk makes slow.
  testing_support::SmallDisk disk(64 << 20);
  testing_support::TempDir dir;
  const fs::path file = (disk.mounted() ? disk.path() : dir.path()) / "prefs.sqlite";
  PrefsStore store(file, Options());
  // About 1,200 pages of journal in all, past SQLite's default fold at 1,000.
  for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i % 50), std::string(8192, static_cast<char>('a' + i % 26)));
  std::error_code ec;
  EXPECT_LE(fs::file_size(file.string() + "-wal", ec), std::uintmax_t{600} << 10);
}

}  // namespace
}  // namespace engine
