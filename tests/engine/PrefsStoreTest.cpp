#include "engine/services/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/TempDir.h"
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/base/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PrefsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "data" / "prefs.db";
    log_.SetStderrEnabled(false);
  }

  testing_support::TempDir tmp_;
  fs::path dir_ = tmp_.path();
  fs::path file_;
  Log log_;
};

TEST_F(PrefsStoreTest, TypedValuesRoundTripAndSurviveReopening) {
  LogCapture capture(log_);
  {
    PrefsStore prefs(file_, &log_);
    EXPECT_TRUE(prefs.IsPersistent());
    prefs.SetInt("money", 40);
    prefs.SetInt("min", std::numeric_limits<int>::min());
    prefs.SetFloat("volume", 0.35f);
    prefs.SetFloat("huge", std::numeric_limits<float>::max());
    prefs.SetString("name", "Tobin");
    prefs.SetString("empty", "");
    prefs.SetString("utf8", "caf\xc3\xa9 \xe2\x9c\x93");
    EXPECT_EQ(prefs.GetInt("money"), 40);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.35f);
    EXPECT_EQ(prefs.GetString("name"), "Tobin");
  }
  PrefsStore again(file_, &log_);
  EXPECT_EQ(again.GetInt("money"), 40);
  EXPECT_EQ(again.GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(again.GetFloat("volume"), 0.35f);
  EXPECT_EQ(again.GetFloat("huge"), std::numeric_limits<float>::max());
  EXPECT_EQ(again.GetString("name"), "Tobin");
  EXPECT_TRUE(again.HasKey("empty"));
  EXPECT_EQ(again.GetString("empty", "default"), "");
  EXPECT_EQ(again.GetString("utf8"), "caf\xc3\xa9 \xe2\x9c\x93");
  EXPECT_EQ(again.GetInt("absent", 7), 7);
  EXPECT_FALSE(again.HasKey("absent"));
  EXPECT_EQ(again.GetInt("absent"), 0);
  EXPECT_EQ(again.GetFloat("absent"), 0.0f);
  EXPECT_EQ(again.GetString("absent"), "");
  EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front().second;
}

TEST_F(PrefsStoreTest, ReadingAnotherKindGivesTheDefault) {
  PrefsStore prefs(file_, &log_);
  prefs.SetInt("i", 5);
  prefs.SetFloat("f", 2.5f);
  prefs.SetString("s", "12");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Defaults -1, -1.5 and "def" show through wherever the kind differs.
  const Case cases[] = {{"i", 5, -1.5f, "def"}, {"f", -1, 2.5f, "def"}, {"s", -1, -1.5f, "12"}};
  auto check = [&](const PrefsStore& store, const char* which) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.key) + which);
      EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
      EXPECT_EQ(store.GetFloat(c.key, -1.5f), c.asFloat);
      EXPECT_EQ(store.GetString(c.key, "def"), c.asString);
    }
  };
  check(prefs, " (same store)");
  check(PrefsStore(file_, &log_), " (reopened)");
  // A set replaces the kind as well as the value.
  prefs.SetString("i", "now text");
  EXPECT_EQ(prefs.GetInt("i", -1), -1);
  EXPECT_EQ(PrefsStore(file_, &log_).GetString("i"), "now text");
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAllReachTheFileAndTheHooks) {
  PrefsStore prefs(file_, &log_);
  std::vector<std::string> deleted;
  prefs.SetDeleteHook([&](const std::string& key) { deleted.push_back(key); });
  prefs.SetInt("a", 1);
  prefs.SetInt("b", 2);
  prefs.SetString("c", "3");
  prefs.DeleteKey("b");
  prefs.DeleteKey("never-set");
  EXPECT_FALSE(prefs.HasKey("b"));
  EXPECT_TRUE(prefs.HasKey("a"));
  {
    PrefsStore reopened(file_, &log_);
    EXPECT_FALSE(reopened.HasKey("b"));
    EXPECT_EQ(reopened.GetInt("a"), 1);
  }
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_FALSE(prefs.HasKey("c"));
  EXPECT_EQ(deleted, (std::vector<std::string>{"b", "a", "c"}));
  PrefsStore reopened(file_, &log_);
  EXPECT_FALSE(reopened.HasKey("a"));
  EXPECT_FALSE(reopened.HasKey("c"));
}

TEST_F(PrefsStoreTest, WriteHookSeesEachSetWithItsKind) {
  PrefsStore prefs(file_, &log_);
  std::vector<std::pair<std::string, PrefValue>> writes;
  prefs.SetWriteHook([&](const std::string& key, const PrefValue& v) { writes.emplace_back(key, v); });
  prefs.SetInt("money", 40);
  prefs.SetFloat("money", 1.5f);
  prefs.SetString("skin", "hoodie");
  const std::vector<std::pair<std::string, PrefValue>> expected = {
      {"money", PrefValue{40}}, {"money", PrefValue{1.5f}}, {"skin", PrefValue{std::string("hoodie")}}};
  EXPECT_EQ(writes, expected);
}

TEST_F(PrefsStoreTest, SetSurvivesTheProcessBeingKilledRightAfter) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrefsStore prefs(file_);
    prefs.SetInt("money", 1234);
    prefs.SetString("skin", "red cap");
    raise(SIGKILL);  // no destructor, no checkpoint, no atexit
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The killed store never folded its journal in: the values can only come from the WAL.
  EXPECT_TRUE(fs::exists(file_.string() + "-wal"));
  PrefsStore prefs(file_, &log_);
  EXPECT_TRUE(prefs.IsPersistent());
  EXPECT_EQ(prefs.GetInt("money"), 1234);
  EXPECT_EQ(prefs.GetString("skin"), "red cap");
}

TEST_F(PrefsStoreTest, SpecialCharactersAreStoredVerbatim) {
  const std::string texts[] = {"it's", "a\"b", "x'); DROP TABLE prefs; --", "semi;colon", "%_*?", "line\nbreak",
                               std::string("nul\0inside", 10), ""};
  {
    PrefsStore prefs(file_, &log_);
    for (const auto& t : texts) prefs.SetString("key:" + t, "value:" + t);
  }
  PrefsStore prefs(file_, &log_);
  for (const auto& t : texts) EXPECT_EQ(prefs.GetString("key:" + t, "<absent>"), "value:" + t) << t;
  EXPECT_FALSE(prefs.HasKey("key:nul"));  // the text was not cut at the NUL
}

TEST_F(PrefsStoreTest, SpecialFloatsRoundTrip) {
  {
    PrefsStore prefs(file_, &log_);
    prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    prefs.SetFloat("inf", -std::numeric_limits<float>::infinity());
    prefs.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  }
  PrefsStore prefs(file_, &log_);
  EXPECT_TRUE(std::isnan(prefs.GetFloat("nan", 1)));
  EXPECT_EQ(prefs.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(prefs.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
}

TEST_F(PrefsStoreTest, UnusableFileIsReportedAndTheStoreWorksInMemory) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path& dir)> make;
  };
  const Case cases[] = {
      {"a file stands where the folder should be",
       [](const fs::path& dir) {
         std::ofstream(dir / "blocker") << "x";
         return dir / "blocker" / "prefs.db";
       }},
      {"the file is not a database",
       [](const fs::path& dir) {
         std::ofstream(dir / "garbage.db") << std::string(4096, 'g');
         return dir / "garbage.db";
       }},
      {"the path is a folder", [](const fs::path& dir) {
         fs::create_directories(dir / "folder.db");
         return dir / "folder.db";
       }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path file = c.make(dir_);
    LogCapture capture(log_);
    PrefsStore prefs(file, &log_);
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_EQ(capture.Count(Severity::Error), 1u);
    EXPECT_TRUE(capture.Contains(file.string()));
    int hooked = 0;
    prefs.SetWriteHook([&](const std::string&, const PrefValue&) { ++hooked; });
    prefs.SetInt("money", 9);
    prefs.SetString("skin", "blue");
    prefs.DeleteKey("skin");
    prefs.Save();
    EXPECT_EQ(prefs.GetInt("money"), 9);
    EXPECT_FALSE(prefs.HasKey("skin"));
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(capture.Count(Severity::Error), 1u);  // reported once, not on every call
  }
}

TEST_F(PrefsStoreTest, SaveFoldsTheJournalAndMovedStoresKeepWorking) {
  PrefsStore prefs(file_, &log_);
  prefs.SetInt("level", 12);
  prefs.Save();
  EXPECT_EQ(fs::file_size(file_.string() + "-wal"), 0u);  // truncated after folding in
  PrefsStore moved(std::move(prefs));
  moved.SetInt("level", 13);
  PrefsStore target(dir_ / "other.db", &log_);
  target = std::move(moved);
  target.SetFloat("volume", 0.5f);
  EXPECT_TRUE(target.IsPersistent());
  PrefsStore reopened(file_, &log_);
  EXPECT_EQ(reopened.GetInt("level"), 13);
  EXPECT_EQ(reopened.GetFloat("volume"), 0.5f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(PrefsStoreTest, ABusyFileDelaysWritesButLosesNone) {
  LogCapture capture(log_);
  {
    PrefsStore store(file_, &log_);
    store.SetInt("money", 1);
    // Another program holds the write lock for longer than the store waits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetInt("money", 2);
    EXPECT_EQ(store.GetInt("money"), 2);
    EXPECT_TRUE(capture.Contains("is busy"));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.SetInt("level", 7);  // the next write takes the delayed one along
    EXPECT_TRUE(store.IsPersistent());
  }
  PrefsStore reopened(file_, &log_);
  EXPECT_EQ(reopened.GetInt("money"), 2);
  EXPECT_EQ(reopened.GetInt("level"), 7);
}

}  // namespace
}  // namespace engine
