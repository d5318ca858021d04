/*
 * Writes small files into a temporary folder and checks what stands there before, during and after
 * the rename that puts new bytes in place. The beforeRename hook is the window into the middle of
 * a write: it records the folder's names and the target's bytes while both files exist.
 * AtomicFile::Write answers with an empty string on success and a fault text otherwise, so the
 * tests compare its result with "".
 */
#include "engine/base/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/base/FileBytes.h"
#include "support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be read gives "", the same as an empty one, so only a non-empty expectation
// proves that the file is there.
std::string Contents(const fs::path& file) { return ReadFileBytes(file).value_or(""); }

// A set, because directory_iterator gives entries in no fixed order; comparing whole sets also
// catches a file that should not be there.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Each way of naming the temporary file: what stands in the folder while the rename is due, and
// that nothing but the target is left afterwards.
TEST(AtomicFile, TheTemporaryFileIsNamedAsAskedAndGoneAfterTheRename) {
  struct Case {
    AtomicFile::Options options;
    std::string tempStart;  // the temporary file's name begins so, and is that long
    std::size_t tempLength;
  };
  AtomicFile::Options fixed, named;
  fixed.uniqueTemp = false;
  named.tempName = "00ff-v3.part-";
  // The lengths count the six characters put after a name that ends in a dash: "data.json.tmp-" is
  // 14, so 20 in all, and "00ff-v3.part-" is 13, so 19. The fixed name gets nothing added and
  // stays at 13.
  const Case cases[] = {{{}, "data.json.tmp-", 20}, {fixed, "data.json.tmp", 13}, {named, "00ff-v3.part-", 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tempStart);
    testing_support::TempDir dir;
    const fs::path target = dir.path() / "data.json";
    ASSERT_EQ(AtomicFile::Write(target, "old"), "");
    std::set<std::string> seen;
    std::string targetThen;
    AtomicFile::Options options = c.options;
    // Had the hook not run, seen would stay empty and the size check below would fail.
    options.beforeRename = [&] {
      seen = Names(dir.path());
      targetThen = Contents(target);
    };
    ASSERT_EQ(AtomicFile::Write(target, "new", options), "");
    ASSERT_EQ(seen.size(), 2u);
    seen.erase("data.json");
    ASSERT_EQ(seen.size(), 1u);
    // Searching back from position 0 can match only at the start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(seen.begin()->rfind(c.tempStart, 0), 0u) << *seen.begin();
    EXPECT_EQ(seen.begin()->size(), c.tempLength) << *seen.begin();
    EXPECT_EQ(targetThen, "old") << "the target changes only by the rename";
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"data.json"});
  }
}

TEST(AtomicFile, AFixedTemporaryNameReplacesWhatAKilledWriteLeft) {
  testing_support::TempDir dir;
  const fs::path target = dir.path() / "prefs";
  // The unnamed stream closes at the end of this statement, so the leftover is on disk before
  // Write begins. Were it not truncated, its tail would follow the five bytes of "whole".
  std::ofstream(dir.path() / "prefs.tmp") << "half a file from a killed run, longer than the new one";
  AtomicFile::Options fixed;
  fixed.uniqueTemp = false;
  ASSERT_EQ(AtomicFile::Write(target, "whole", fixed), "");
  EXPECT_EQ(Contents(target), "whole");
  EXPECT_FALSE(fs::exists(dir.path() / "prefs.tmp"));
}

TEST(AtomicFile, LeftoversOfTheTargetAloneAreSwept) {
  testing_support::TempDir dir;
  // Only names that begin "queue.tmp-" go, even with nothing after the dash. The fixed-style
  // "queue.tmp" and the other target's file stay.
  for (const char* name : {"queue.tmp-Ab12Cd", "queue.tmp-", "queue", "queue.tmp", "other.tmp-Ab12Cd"}) std::ofstream(dir.path() / name) << "x";
  AtomicFile::RemoveLeftovers(dir.path() / "queue");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"queue", "queue.tmp", "other.tmp-Ab12Cd"}));
}

TEST(AtomicFile, AFailedWriteNamesWhatFailedAndLeavesNoTemporaryFile) {
  testing_support::TempDir dir;
  // A folder in the target's place cannot be replaced by a file.
  fs::create_directories(dir.path() / "taken" / "inside");
  const std::string fault = AtomicFile::Write(dir.path() / "taken", "bytes");
  EXPECT_EQ(fault.rfind("cannot replace '" + (dir.path() / "taken").string() + "': ", 0), 0u) << fault;
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"taken"});

  // Without createFolders a missing folder is a fault, not made.
  AtomicFile::Options noFolders;
  noFolders.createFolders = false;
  // The fixed name makes the path in the expected message predictable; a unique ending could not
  // be written down here.
  noFolders.uniqueTemp = false;
  const fs::path missing = dir.path() / "missing" / "file";
  const std::string refused = AtomicFile::Write(missing, "bytes", noFolders);
  EXPECT_EQ(refused.rfind("cannot create '" + missing.string() + ".tmp': ", 0), 0u) << refused;
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  // With it (the default) the folders are made.
  ASSERT_EQ(AtomicFile::Write(missing, "bytes"), "");
  EXPECT_EQ(Contents(missing), "bytes");
}

}  // namespace
}  // namespace engine
