#include "engine/assets/DownloadCache.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

#include "engine/assets/ContentBundle.h"
#include "support/LockedFolder.h"
#include "support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const std::string kUrl = "https://packs.example.com/levels/pack-3.bundle";
const std::string kOtherUrl = "https://packs.example.com/levels/pack-4.bundle";

std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename().string());
  return names;
}

// "<16 lower-case hex digits>-v<digits>.bundle"
bool IsEntryName(const std::string& name) {
  const std::string hex = "0123456789abcdef";
  const size_t suffix = name.size() - std::string(".bundle").size();
  if (name.size() < 20 || name.compare(16, 2, "-v") != 0 || name.compare(suffix, std::string::npos, ".bundle") != 0)
    return false;
  const std::string digits = name.substr(18, suffix - 18);
  return name.find_first_not_of(hex) >= 16 && !digits.empty() &&
         digits.find_first_not_of("0123456789") == std::string::npos;
}

// A small but real pack, told apart from others by its one sprite's name.
std::string Pack(const std::string& name) {
  return ContentBundle::Write({{name, "sprite", {{"width", 4}, {"height", 2}}}});
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DownloadCacheTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
  fs::path folder_ = dir_.path() / "data" / "bundle-cache";
  DownloadCache cache_{folder_};
};

TEST_F(DownloadCacheTest, WriteReadRoundTripKeepsVersionsApart) {
  EXPECT_FALSE(cache_.IsVersionCached(kUrl, 1));
  EXPECT_EQ(cache_.Read(kUrl, 1), std::nullopt);

  ASSERT_TRUE(cache_.Write(kUrl, 1, Pack("one")));
  ASSERT_TRUE(cache_.Write(kUrl, 2, Pack("two")));
  EXPECT_TRUE(cache_.IsVersionCached(kUrl, 1));
  EXPECT_TRUE(cache_.IsVersionCached(kUrl, 2));
  EXPECT_FALSE(cache_.IsVersionCached(kUrl, 3));
  EXPECT_EQ(cache_.Read(kUrl, 1), Pack("one"));
  EXPECT_EQ(cache_.Read(kUrl, 2), Pack("two"));

  ASSERT_TRUE(cache_.Write(kUrl, 1, Pack("replaced")));
  EXPECT_EQ(cache_.Read(kUrl, 1), Pack("replaced"));
  EXPECT_EQ(cache_.Read(kUrl, 2), Pack("two"));

  // A fresh cache on the same folder sees the same entries.
  DownloadCache again(folder_);
  EXPECT_EQ(again.Read(kUrl, 2), Pack("two"));
}

// An entry that no longer reads as a pack is as good as missing: the game fetches it again
// instead of failing on it. Each row spoils a good entry the way a disk, a crash or a stranger might.
TEST_F(DownloadCacheTest, EntryThatNoLongerReadsAsAPackCountsAsMissing) {
  const std::string good = Pack("good");
  std::string flipped = good;
  flipped[flipped.size() - 3] ^= 0x20;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a pack at all", std::string("BNDL\0\x01\xff\n", 8)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"header only", good.substr(0, ContentBundle::kHeaderSize)},
      {"one byte changed", flipped},
      {"a byte too many", good + "x"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(cache_.Write(kUrl, 7, good));
    ASSERT_TRUE(cache_.IsVersionCached(kUrl, 7));
    std::ofstream(cache_.EntryPath(kUrl, 7), std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(cache_.IsVersionCached(kUrl, 7)) << c.what;
    EXPECT_EQ(cache_.Read(kUrl, 7), std::nullopt) << c.what;
    EXPECT_TRUE(cache_.HasEntryFile(kUrl, 7)) << c.what << ": the file is still there for Remove to drop";
  }
  // A folder in the entry's place is no pack either.
  ASSERT_TRUE(cache_.Remove(kUrl, 7));
  fs::create_directories(cache_.EntryPath(kUrl, 7));
  EXPECT_FALSE(cache_.IsVersionCached(kUrl, 7));
}

TEST_F(DownloadCacheTest, RemoveSaysWhetherTheEntryIsGone) {
  EXPECT_TRUE(cache_.Remove(kUrl, 1)) << "nothing there: nothing left";
  ASSERT_TRUE(cache_.Write(kUrl, 1, Pack("one")));
  EXPECT_TRUE(cache_.HasEntryFile(kUrl, 1));
  EXPECT_TRUE(cache_.Remove(kUrl, 1));
  EXPECT_FALSE(cache_.HasEntryFile(kUrl, 1));

  // A non-empty folder in the entry's place is refused by the removal (root included).
  const fs::path blocked = cache_.EntryPath(kUrl, 2);
  fs::create_directories(blocked);
  std::ofstream(blocked / "inside") << "x";
  EXPECT_FALSE(cache_.Remove(kUrl, 2));
  EXPECT_TRUE(fs::exists(blocked / "inside"));

  // A folder that refuses changes keeps its entries.
  ASSERT_TRUE(cache_.Write(kUrl, 3, Pack("three")));
  testing_support::LockedFolder lock(folder_);
  if (!lock.locked()) GTEST_SKIP() << lock.why();
  EXPECT_FALSE(cache_.Remove(kUrl, 3));
  EXPECT_EQ(cache_.Read(kUrl, 3), Pack("three"));
  EXPECT_FALSE(cache_.Write(kUrl, 4, Pack("four"))) << "nor does it take new ones";
}

TEST_F(DownloadCacheTest, EntryNamesComeFromTheAddressHashOnly) {
  struct Case {
    std::string url;
    uint32_t version;
    std::string name;
  };
  // FNV-1a 64 reference values: "" and "a".
  const Case cases[] = {
      {"", 0, "cbf29ce484222325-v0.bundle"},
      {"a", 4294967295u, "af63dc4c8601ec8c-v4294967295.bundle"},
  };
  for (const Case& c : cases) EXPECT_EQ(cache_.EntryPath(c.url, c.version), folder_ / c.name);

  const std::string hostile[] = {"../../../etc/passwd", "/abs/olute", "http://x/a b?c=%2F..%2F", std::string("nul\0byte", 8),
                                 kUrl, kOtherUrl};
  std::set<fs::path> seen;
  for (const std::string& url : hostile) {
    const fs::path entry = cache_.EntryPath(url, 7);
    EXPECT_EQ(entry.parent_path(), folder_) << url;
    EXPECT_TRUE(IsEntryName(entry.filename().string())) << entry;
    seen.insert(entry);
    ASSERT_TRUE(cache_.Write(url, 7, Pack("bytes of " + url)));
  }
  EXPECT_EQ(seen.size(), std::size(hostile));
  for (const std::string& url : hostile) EXPECT_EQ(cache_.Read(url, 7), Pack("bytes of " + url));
  EXPECT_EQ(FileNames(folder_).size(), std::size(hostile));
}

TEST_F(DownloadCacheTest, WritesAreAtomicAndLeaveNoTemporaryFiles) {
  ASSERT_TRUE(cache_.Write(kUrl, 1, Pack("one")));
  EXPECT_EQ(FileNames(folder_), std::set<std::string>{cache_.EntryPath(kUrl, 1).filename().string()});

  // The rename is the commit point: the entry appears only after the bytes are complete.
  std::optional<std::string> seenBeforeRename;
  cache_.SetBeforeRenameHook([&] { seenBeforeRename = cache_.Read(kUrl, 1); });
  ASSERT_TRUE(cache_.Write(kUrl, 1, Pack("uno")));
  EXPECT_EQ(seenBeforeRename, Pack("one"));
  cache_.SetBeforeRenameHook(nullptr);

  // A failed rename (the entry's place is taken by a folder) reports failure and cleans up.
  const fs::path blocked = cache_.EntryPath(kUrl, 2);
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(cache_.Write(kUrl, 2, Pack("two")));
  EXPECT_FALSE(cache_.IsVersionCached(kUrl, 2));
  fs::remove_all(blocked);
  EXPECT_EQ(FileNames(folder_), std::set<std::string>{cache_.EntryPath(kUrl, 1).filename().string()});

  // A leftover temporary file of a killed write is not an entry, and the sweep removes it.
  const std::string stem = cache_.EntryPath(kUrl, 3).stem().string();
  const fs::path leftover = folder_ / (stem + ".part-Ab12Cd");
  std::ofstream(leftover) << "half a bund";
  EXPECT_FALSE(cache_.IsVersionCached(kUrl, 3));
  EXPECT_EQ(cache_.Read(kUrl, 3), std::nullopt);
  cache_.RemoveOtherVersions(kUrl, 1);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(cache_.Read(kUrl, 1), Pack("uno"));
}

TEST_F(DownloadCacheTest, WriterKilledBeforeRenameLeavesOldEntryIntact) {
  ASSERT_TRUE(cache_.Write(kUrl, 5, Pack("old entry")));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cache_.SetBeforeRenameHook([] { kill(getpid(), SIGKILL); });
    cache_.Write(kUrl, 5, Pack("new entry, never committed"));
    _exit(0);  // reached only if the hook did not run
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  EXPECT_EQ(cache_.Read(kUrl, 5), Pack("old entry"));
  // The child got as far as a complete, synced temporary file.
  std::vector<fs::path> temps;
  for (const auto& item : fs::directory_iterator(folder_)) {
    if (item.path() != cache_.EntryPath(kUrl, 5)) temps.push_back(item.path());
  }
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_EQ(Slurp(temps[0]), Pack("new entry, never committed"));

  cache_.RemoveOtherVersions(kUrl, 5);
  EXPECT_EQ(FileNames(folder_), std::set<std::string>{cache_.EntryPath(kUrl, 5).filename().string()});
  EXPECT_EQ(cache_.Read(kUrl, 5), Pack("old entry"));
}

TEST_F(DownloadCacheTest, RemoveOtherVersionsKeepsOneVersionAndOtherAddresses) {
  cache_.RemoveOtherVersions(kUrl, 1);  // no folder yet: nothing to do, nothing thrown
  for (uint32_t v : {1u, 2u, 10u}) ASSERT_TRUE(cache_.Write(kUrl, v, Pack("v" + std::to_string(v))));
  ASSERT_TRUE(cache_.Write(kOtherUrl, 1, Pack("other")));
  const fs::path unrelated = folder_ / "notes.txt";
  std::ofstream(unrelated) << "not ours";

  cache_.RemoveOtherVersions(kUrl, 10);
  EXPECT_FALSE(cache_.HasEntryFile(kUrl, 1));
  EXPECT_FALSE(cache_.HasEntryFile(kUrl, 2));
  EXPECT_EQ(cache_.Read(kUrl, 10), Pack("v10"));
  EXPECT_EQ(cache_.Read(kOtherUrl, 1), Pack("other"));
  EXPECT_TRUE(fs::exists(unrelated));

  EXPECT_TRUE(cache_.Remove(kUrl, 10));
  EXPECT_FALSE(cache_.HasEntryFile(kUrl, 10));
  EXPECT_TRUE(cache_.Remove(kUrl, 10));  // already gone: harmless
  EXPECT_EQ(cache_.Read(kOtherUrl, 1), Pack("other"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

std::uintmax_t FolderBytes(const fs::path& folder) {
  std::uintmax_t used = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) used += fs::file_size(it->path(), ec);
  return used;
}

// A temporary file a killed write of any pack left behind goes when a cache is next created on the
// folder, not only when that same pack is written again.
TEST_F(DownloadCacheTest, LeftoverTemporaryFilesGoWhenTheCacheIsNextCreated) {
  ASSERT_TRUE(cache_.Write(kUrl, 1, Pack("one")));
  const std::string otherStem = DownloadCache(folder_).EntryPath(kOtherUrl, 7).stem().string();
  const fs::path leftovers[] = {folder_ / (cache_.EntryPath(kUrl, 2).stem().string() + ".part-Ab12Cd"),
                                folder_ / (otherStem + ".part-Zz9900")};
  for (const fs::path& leftover : leftovers) std::ofstream(leftover) << "half a bund";
  DownloadCache next(folder_);
  for (const fs::path& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
  EXPECT_EQ(next.Read(kUrl, 1), Pack("one"));
}

// On a nearly full disk the cache keeps kKeepFreeBytes free: a write evicts the entries written
// longest ago until it fits, and one that cannot fit even then is refused and evicts nothing.
TEST_F(DownloadCacheTest, ANearlyFullDiskEvictsTheOldestEntriesOrRefusesTheWrite) {
  const std::string pack = Pack("a pack of some size");
  std::uintmax_t capacity = 0;
  cache_.SetFreeSpaceProbe([&]() -> std::optional<std::uintmax_t> {
    const std::uintmax_t used = FolderBytes(folder_);
    return used >= capacity ? 0 : capacity - used;
  });
  // Room for two entries and a half beyond what stays free.
  capacity = DownloadCache::kKeepFreeBytes + 2 * pack.size() + pack.size() / 2;
  const std::string urls[] = {"http://packs/a", "http://packs/b", "http://packs/c"};
  auto t = fs::file_time_type::clock::now() - std::chrono::hours(3);
  for (const std::string& url : {urls[0], urls[1]}) {
    ASSERT_TRUE(cache_.Write(url, 34, pack)) << url;
    fs::last_write_time(cache_.EntryPath(url, 34), t += std::chrono::hours(1));
  }
  ASSERT_TRUE(cache_.Write(urls[2], 34, pack));
  EXPECT_FALSE(cache_.HasEntryFile(urls[0], 34)) << "the oldest entry made room";
  EXPECT_EQ(cache_.Read(urls[1], 34), pack);
  EXPECT_EQ(cache_.Read(urls[2], 34), pack);

  const std::string huge(3 * pack.size(), 'x');
  EXPECT_FALSE(cache_.Write("http://packs/huge", 34, huge)) << "more than the disk can spare";
  EXPECT_EQ(cache_.Read(urls[1], 34), pack) << "a write that cannot fit evicts nothing";
  EXPECT_EQ(cache_.Read(urls[2], 34), pack);

  EXPECT_TRUE(cache_.EvictOldest());
  EXPECT_FALSE(cache_.HasEntryFile(urls[1], 34));
  EXPECT_TRUE(cache_.EvictOldest());
  EXPECT_FALSE(cache_.EvictOldest()) << "nothing left";
}

}  // namespace
}  // namespace engine
