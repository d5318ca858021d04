/*
 * Checks reading a bundle on a worker thread before it is asked for. The tests write small packs
 * holding a single "probe" asset to a temporary directory, start a read of the file, and then
 * offer bytes to Take or HasRead, which answer only for the bytes the file held. The read ahead is
 * reached through static calls and outlives a test body, so the fixture drops it after each test.
 * A shared counter, set to zero before each test, shows whether an asset was read again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assets/BundleReadAhead.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/DownloadCache.h"
#include "support/TempDir.h"

using engine::BundleReadAhead;
using engine::ContentBundle;

namespace {

// Every read of a bundle holding a "probe" asset counts here, whichever thread reads it.
std::atomic<int> probeReads{0};

struct Probe {
  int value = 0;
};

std::string ProbePack(int value) {
  return ContentBundle::Write({{"Probe", "probe", {{"value", value}}}});
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

struct BundleReadAheadTest : ::testing::Test {
  static void SetUpTestSuite() {
    // The handler runs once for each probe asset that a read gets as far as building, so a pack
    // refused earlier leaves the counter as it was.
    ContentBundle::RegisterKind("probe", typeid(Probe), [](const nlohmann::json& data, const ContentBundle&, const std::string&) {
      ++probeReads;
      return std::make_shared<const Probe>(Probe{data.at("value").get<int>()});
    });
  }
  void SetUp() override { probeReads = 0; }
  // Without the drop, a test that fails before its Take would leave its read pending for the next
  // test.
  void TearDown() override { BundleReadAhead::Drop(); }
  std::filesystem::path File(const std::string& name, const std::string& bytes) {
    auto file = dir.path() / name;
    WriteFile(file, bytes);
    return file;
  }
  testing_support::TempDir dir;
};

}  // namespace

TEST_F(BundleReadAheadTest, TheBundleReadAheadIsTakenForTheSameBytesOnceAndOnlyForThem) {
  const std::string pack = ProbePack(7);
  BundleReadAhead::Start(File("pack-01", pack));
  EXPECT_TRUE(BundleReadAhead::Pending());
  auto bundle = BundleReadAhead::Take(pack);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->LoadAsset<Probe>("Probe")->value, 7);
  EXPECT_EQ(probeReads, 1) << "read once, on the worker";
  EXPECT_FALSE(BundleReadAhead::Pending());
  EXPECT_FALSE(BundleReadAhead::Take(pack)) << "taken once";

  // Bytes that differ from the file's (a cached copy of another version) get nothing.
  BundleReadAhead::Start(File("pack-01", pack));
  EXPECT_FALSE(BundleReadAhead::Take(ProbePack(8)));
  EXPECT_FALSE(BundleReadAhead::Pending());
}

TEST_F(BundleReadAheadTest, AFailedOrReplacedReadGivesNothingAndTheCallerReadsItself) {
  const std::string pack = ProbePack(1);
  std::string corrupt = pack;
  // The pack holds no pictures, so its last byte is the document's closing brace: 0x7D becomes
  // 0x5D, a square bracket. The checksum in the header no longer fits the payload.
  corrupt.back() ^= 0x20;
  struct Case {
    const char* name;
    std::filesystem::path file;
    std::string taken;  // the bytes the caller then holds
  } cases[] = {
      {"no such file", dir.path() / "missing", pack},
      {"a corrupt pack", File("corrupt", corrupt), corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BundleReadAhead::Start(c.file);
    EXPECT_FALSE(BundleReadAhead::Take(c.taken));
    EXPECT_FALSE(BundleReadAhead::Pending());
  }
  EXPECT_THROW(ContentBundle::Read(corrupt, "corrupt"), engine::BundleError) << "the caller's own read says what is wrong";

  // A second start drops the first: only the second file's bytes are taken.
  BundleReadAhead::Start(File("first", ProbePack(1)));
  BundleReadAhead::Start(File("second", ProbePack(2)));
  EXPECT_FALSE(BundleReadAhead::Take(ProbePack(1)));
  BundleReadAhead::Start(File("first", ProbePack(1)));
  BundleReadAhead::Start(File("second", ProbePack(2)));
  auto second = BundleReadAhead::Take(ProbePack(2));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->LoadAsset<Probe>("Probe")->value, 2);
  EXPECT_FALSE(BundleReadAhead::Take(ProbePack(2)));
}

TEST_F(BundleReadAheadTest, ACachedCopyOfTheBytesReadAheadIsKnownToReadWithoutASecondRead) {
  const std::string pack = ProbePack(3);
  BundleReadAhead::Start(File("pack-01", pack));
  EXPECT_FALSE(BundleReadAhead::HasRead(ProbePack(4))) << "other bytes";
  EXPECT_TRUE(BundleReadAhead::HasRead(pack));
  EXPECT_TRUE(BundleReadAhead::Pending()) << "asking leaves the read ahead to be taken";
  // HasRead answered true, so the worker's read is complete and the count is settled at one.
  EXPECT_EQ(probeReads, 1);

  // The download cache's check of a copy of those bytes reads nothing again; a copy of other
  // bytes it still reads (and refuses when they do not read).
  engine::DownloadCache cache(dir.path() / "cache");
  // The address serves as the cache's key; the bytes are handed to Write directly. The three
  // copies below differ by version number: 35, 36 and 37.
  const std::string url = "http://127.0.0.1:1/34/android/pack-01";
  ASSERT_TRUE(cache.Write(url, 35, pack));
  EXPECT_TRUE(cache.IsVersionCached(url, 35));
  EXPECT_EQ(probeReads, 1) << "the cached copy was not read a second time";
  std::string corrupt = pack;
  corrupt.back() ^= 0x20;
  // This copy is refused before its probe is built, so the count of 2 further down comes from the
  // worker's read and version 37 alone.
  ASSERT_TRUE(cache.Write(url, 36, corrupt));
  EXPECT_FALSE(cache.IsVersionCached(url, 36));
  ASSERT_TRUE(cache.Write(url, 37, ProbePack(5)));
  EXPECT_TRUE(cache.IsVersionCached(url, 37));
  EXPECT_EQ(probeReads, 2) << "other bytes are read";

  ASSERT_TRUE(BundleReadAhead::Take(pack));
  EXPECT_FALSE(BundleReadAhead::HasRead(pack)) << "nothing is read ahead once taken";
}
