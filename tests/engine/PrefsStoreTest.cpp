/*
 * Exercises PrefsStore against real SQLite files in a temporary folder: typed values, deletion,
 * hooks, damaged files, files held by a second process and files of another layout version. The
 * fixture supplies the path, a log and a notice stream; the tests then compare what a store
 * answers with what a second store, a raw connection or a plain byte read finds on disk. Damage is
 * written past SQLite at page offsets. For held files, the changes under test must fall between
 * Hold and Release, and the end of a store's scope matters because closing also tries to keep
 * waiting changes.
 */
#include "engine/services/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/FileHolderProcess.h"
#include "support/TempDir.h"
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/services/PrefsSideFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that comparisons are exact to the byte. A missing file gives an empty string,
// the same as an empty file, so compare with non-empty text where existence matters.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opening with both in and out keeps the bytes around the written range; out alone would cut the
// file to nothing first. This mode does not create a file, so it has to exist already.
void WriteAt(const fs::path& file, std::uintmax_t offset, const std::string& bytes) {
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The fixed seed gives the same bytes on every call, so a failing damage case can be repeated
// exactly.
std::string Garbage(size_t n) {
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (auto& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A statement on its own connection, as another program (or sqlite3 by hand) would run it.
void RawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A fatal assertion needs a void function and leaves this helper alone: the calling test carries
  // on after it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // sqlite3_exec runs all statements in the text in turn, so callers can pass several separated by
  // semicolons. On success the error pointer stays null, which sqlite3_free accepts.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The first column of the first row, or `absent`.
sqlite3_int64 RawInt(const fs::path& file, const std::string& sql, sqlite3_int64 absent = -999) {
  sqlite3* db = nullptr;
  // Read-only, so that looking at a missing file does not create it.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_int64 v = absent;
  // A failed open, a locked file, a missing table and an empty result all end here with `absent`.
  // The default -999 is a value no test expects, so such a failure cannot pass for a stored
  // number.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  // The statement has to go first: sqlite3_close refuses to close a connection that still has one.
  // Finalizing a null statement does nothing.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

// Gives each test its own folder, log and notice stream. The stores are locals of the tests, so
// they end before the log and the stream they point to.
class PrefsStoreTest : public ::testing::Test {
 protected:
  // Sets the path without creating the "data" folder, so a store that opens first has to make it.
  void SetUp() override {
    file_ = dir_ / "data" / "prefs.sqlite";
    // The tests provoke errors on purpose; they are checked through LogCapture instead of being
    // printed.
    log_.SetStderrEnabled(false);
  }

  // Short waits, so a held file shows in milliseconds; aside files named at a fixed time.
  PrefsOptions Options(std::chrono::milliseconds retryInterval = std::chrono::milliseconds(0)) {
    PrefsOptions o;
    o.log = &log_;
    o.notices = &notices_;
    o.openTimeout = std::chrono::milliseconds(100);
    o.busyTimeout = std::chrono::milliseconds(10);
    o.retryInterval = retryInterval;
    // A clock that stands still lets Aside() spell the exact name, and makes repeated faults in
    // one test compete for that name.
    o.now = [] { return std::chrono::system_clock::from_time_t(1798079400); };  // 2026-12-24 02:30:00 UTC
    return o;
  }
  // Splits everything written so far, one notice a line. The stream is not emptied by reading, so
  // counts add up over a test unless it resets the stream itself.
  std::vector<std::string> Notices() const {
    std::vector<std::string> lines;
    std::istringstream in(notices_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The time stamp must match the clock in Options(). The suffix follows it: "-wal" and "-shm" for
  // journals, "-2" and "-3" for later files of the same second.
  fs::path Aside(const std::string& suffix = "") const { return file_.string() + ".corrupt-20261224T023000Z" + suffix; }
  fs::path SideFile() const { return PrefsSideFile::PathFor(file_); }
  // A file of several pages (300 values and "money"), closed, its journal folded in.
  void MakeFullFile() {
    { PrefsStore(file_, Options()).SetInt("money", 40); }
    // One transaction for the bulk: 300 synced sets would only make the test slow.
    RawExec(file_, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
                   "INSERT INTO prefs SELECT 'key' || i, 2, substr('abcdefghijklmnopqrstuvwxyz', i % 26 + 1, 1) "
                   "|| printf('%.99c', substr('abcdefghijklmnopqrstuvwxyz', i % 26 + 1, 1)) FROM n;");
  }

  testing_support::TempDir tmp_;
  // Initialized from tmp_, which therefore has to be declared before it.
  fs::path dir_ = tmp_.path();
  fs::path file_;
  Log log_;
  std::ostringstream notices_;
};

TEST_F(PrefsStoreTest, TypedValuesRoundTripAndSurviveReopening) {
  // Watches both stores below, so a line logged while opening, writing or closing the first one
  // fails the test too.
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
  // An empty string is a stored value, not an absent one: the key exists, and the next line must
  // not give "default".
  EXPECT_TRUE(again.HasKey("empty"));
  EXPECT_EQ(again.GetString("empty", "default"), "");
  EXPECT_EQ(again.GetString("utf8"), "caf\xc3\xa9 \xe2\x9c\x93");
  EXPECT_EQ(again.GetInt("absent", 7), 7);
  EXPECT_FALSE(again.HasKey("absent"));
  EXPECT_EQ(again.GetInt("absent"), 0);
  EXPECT_EQ(again.GetFloat("absent"), 0.0f);
  EXPECT_EQ(again.GetString("absent"), "");
  // The streamed part is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front().second;
}

TEST_F(PrefsStoreTest, ReadingAnotherKindGivesTheDefault) {
  PrefsStore prefs(file_, &log_);
  prefs.SetInt("i", 5);
  prefs.SetFloat("f", 2.5f);
  // Text that looks like a number: a store that converted between kinds would give 12 for GetInt
  // instead of the default.
  prefs.SetString("s", "12");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Defaults -1, -1.5 and "def" show through wherever the kind differs.
  const Case cases[] = {{"i", 5, -1.5f, "def"}, {"f", -1, 2.5f, "def"}, {"s", -1, -1.5f, "12"}};
  // Run on the live store and on a reopened one, so the kind must survive in the file as well as
  // in memory.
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
  // The first store is still open here, so the new kind must have reached the file with the set
  // itself, not with the close.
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
    // A second store on the same file while the first is open: it sees the deletion because that
    // was already committed.
    PrefsStore reopened(file_, &log_);
    EXPECT_FALSE(reopened.HasKey("b"));
    EXPECT_EQ(reopened.GetInt("a"), 1);
  }
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_FALSE(prefs.HasKey("c"));
  // "never-set" is missing because deleting an absent key reports nothing. DeleteAll then reports
  // the two keys that were left, "a" and "c".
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
  // Two sets of one key stay two entries, in call order, and the second carries the float kind
  // that replaced the int.
  const std::vector<std::pair<std::string, PrefValue>> expected = {
      {"money", PrefValue{40}}, {"money", PrefValue{1.5f}}, {"skin", PrefValue{std::string("hoodie")}}};
  EXPECT_EQ(writes, expected);
}

TEST_F(PrefsStoreTest, SetSurvivesTheProcessBeingKilledRightAfter) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The store is opened after the fork because an SQLite connection must not be carried into a
    // child process.
    PrefsStore prefs(file_);
    prefs.SetInt("money", 1234);
    prefs.SetString("skin", "red cap");
    raise(SIGKILL);  // no destructor, no checkpoint, no atexit
    // Reached if the signal did not end the process. Leaving with a normal status makes the
    // WIFSIGNALED check fail, and _exit keeps the child from running on through the parent's test
    // code.
    _exit(1);
  }
  int status = 0;
  // Waiting first makes sure the child is gone and its file locks are released before the parent
  // opens the same file.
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
  // Each text is used in both a key and a value, so quoting faults in either show. The one with a
  // NUL needs its length of 10 given, since a plain literal would end after "nul". The "key:"
  // prefix gives the empty text a key with content.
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
    // SQLite turns a NaN bound as a floating-point value into NULL, so this value does not come
    // back by itself the way the others do.
    prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    prefs.SetFloat("inf", -std::numeric_limits<float>::infinity());
    prefs.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  }
  PrefsStore prefs(file_, &log_);
  // NaN is unequal to itself, hence isnan. The default of 1 makes a lost value show as 1.
  EXPECT_TRUE(std::isnan(prefs.GetFloat("nan", 1)));
  EXPECT_EQ(prefs.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(prefs.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
}

TEST_F(PrefsStoreTest, SaveFoldsTheJournalAndMovedStoresKeepWorking) {
  PrefsStore prefs(file_, &log_);
  prefs.SetInt("level", 12);
  prefs.Save();
  EXPECT_EQ(fs::file_size(file_.string() + "-wal"), 0u);  // truncated after folding in
  // From here on `prefs` is empty of its connection and is not used again.
  PrefsStore moved(std::move(prefs));
  moved.SetInt("level", 13);
  PrefsStore target(dir_ / "other.db", &log_);
  // The target already has "other.db" open; the assignment must let go of that and go on with
  // file_.
  target = std::move(moved);
  target.SetFloat("volume", 0.5f);
  EXPECT_TRUE(target.IsPersistent());
  // Level 13 was set after the first move and the volume after the second. Finding both in file_
  // shows that each new owner wrote to the original file, not to "other.db".
  PrefsStore reopened(file_, &log_);
  EXPECT_EQ(reopened.GetInt("level"), 13);
  EXPECT_EQ(reopened.GetFloat("volume"), 0.5f);
}


TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  // One kind of damage, applied to a closed and complete file. `folder` marks the case where no
  // file is left whose bytes could be compared.
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> damage;
    bool folder = false;
  };
  // SQLite's header takes the first 100 bytes and the pages here are 4096 bytes long. MakeFullFile
  // stores 300 texts of 100 letters, over 30000 bytes, so the third page at offset 8192 lies
  // inside the file. The cut at half the size plus 100 ends within a page: a file of 40960 bytes
  // would keep 20580, five pages and 100 bytes.
  const Case cases[] = {
      {"garbage over the header", [](const fs::path& f) { WriteAt(f, 0, Garbage(100)); }},
      {"garbage over the table list after the header", [](const fs::path& f) { WriteAt(f, 100, Garbage(4096 - 100)); }},
      {"garbage over a page inside the file", [](const fs::path& f) { WriteAt(f, 2 * 4096, Garbage(4096)); }},
      {"garbage over the last page", [](const fs::path& f) { WriteAt(f, fs::file_size(f) - 4096, Garbage(4096)); }},
      {"truncated in the middle", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2 + 100); }},
      {"truncated inside the header", [](const fs::path& f) { fs::resize_file(f, 50); }},
      {"not a database at all", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(4096, 'g'); }},
      {"garbage header with journals beside it",
       [](const fs::path& f) {
         // The clean close left no journals, so both are planted here; they belong to the damaged
         // file and have to move with it.
         WriteAt(f, 0, Garbage(100));
         std::ofstream(f.string() + "-wal", std::ios::binary) << "wal bytes";
         std::ofstream(f.string() + "-shm", std::ios::binary) << "shm bytes";
       }},
      {"a folder in its place",
       [](const fs::path& f) {
         // The file must go first, since create_directories cannot make a folder where a file
         // stands. The nested note later shows that the folder moved with its contents.
         fs::remove(f);
         fs::create_directories(f / "inside");
         std::ofstream(f / "inside" / "note") << "kept";
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the aside files of the previous case too; otherwise the next one would get the name
    // with "-2" and the checks on Aside() would read old bytes.
    fs::remove_all(dir_ / "data");
    // Restarts the notice count, so that each case can expect exactly one.
    notices_.str("");
    MakeFullFile();
    c.damage(file_);
    // Taken after the damage and before a store sees the file: this is the state that must be
    // found again under the aside name.
    const std::string damaged = c.folder ? "" : Bytes(file_);
    {
      LogCapture capture(log_);
      PrefsStore prefs(file_, Options());
      // Damage costs the old values but not persistence: the store goes on with a new file in the
      // old place and logs a single error.
      EXPECT_TRUE(prefs.IsPersistent());
      EXPECT_FALSE(prefs.HasKey("money"));
      EXPECT_FALSE(prefs.HasKey("key7"));
      EXPECT_EQ(capture.Count(Severity::Error), 1u);
      prefs.SetInt("money", 7);
    }
    if (c.folder) {
      EXPECT_EQ(Bytes(Aside() / "inside" / "note"), "kept");
    } else {
      // Compared inside EXPECT_TRUE so that a mismatch does not print pages of binary data.
      EXPECT_TRUE(Bytes(Aside()) == damaged);  // moved, not rewritten
    }
    // The journal goes along untouched; the shared-memory index is SQLite's to rebuild, so only its place counts.
    const bool journals = std::string(c.what).find("journals") != std::string::npos;
    // Without journals both sides are empty and the check passes; with them the bytes must be the
    // planted ones.
    EXPECT_EQ(journals ? Bytes(Aside("-wal")) : "", journals ? "wal bytes" : "");
    EXPECT_TRUE(!journals || fs::exists(Aside("-shm")));
    auto lines = Notices();
    ASSERT_EQ(lines.size(), 1u) << notices_.str();
    // The closing quote right after the path shows that the notice names the file without a number
    // behind it.
    EXPECT_NE(lines[0].find(Aside().string() + "'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.folder ? "a folder stood where" : "is damaged"), std::string::npos) << lines[0];
    // The advice about permissions and free space belongs to files that cannot be opened, and
    // would mislead here.
    EXPECT_EQ(lines[0].find("free space"), std::string::npos) << lines[0];
    PrefsStore reopened(file_, Options());
    EXPECT_EQ(reopened.GetInt("money"), 7);
    // Still one notice: the new file opens without a fault.
    EXPECT_EQ(Notices().size(), 1u);
  }
}

TEST_F(PrefsStoreTest, EarlierAsideFilesAreNeverReplaced) {
  for (int round = 0; round < 3; ++round) {
    { PrefsStore(file_, Options()).SetInt("round", round); }
    // "round 0" has 7 characters, and 94 more make 101 bytes, enough to cover the whole 100-byte
    // header. The round number at the start tells later which file got which name.
    WriteAt(file_, 0, "round " + std::to_string(round) + std::string(94, '!'));
    PrefsStore prefs(file_, Options());
    EXPECT_TRUE(prefs.IsPersistent());
  }
  // Three faults within one second: the later ones get a number, the first keeps its name.
  EXPECT_EQ(Bytes(Aside()).substr(0, 7), "round 0");
  EXPECT_EQ(Bytes(Aside("-2")).substr(0, 7), "round 1");
  EXPECT_EQ(Bytes(Aside("-3")).substr(0, 7), "round 2");
  EXPECT_EQ(Notices().size(), 3u);
}

TEST_F(PrefsStoreTest, DamageFoundWhileRunningMovesTheFileAsideAndKeepsEveryValue) {
  MakeFullFile();
  PrefsStore prefs(file_, Options());
  prefs.SetInt("level", 3);
  // Folds the set into the main file, so the damage below hits all the stored rows.
  prefs.Save();
  // Another connection commits and folds its journal, so the store must read pages anew; then
  // the storage damages every page after the first.
  RawExec(file_, "INSERT INTO prefs VALUES('other', 0, 1); PRAGMA wal_checkpoint(TRUNCATE);");
  // The first page, with the header, stays readable. The damage therefore shows when the store
  // goes on to other pages, not at the header.
  WriteAt(file_, 4096, Garbage(fs::file_size(file_) - 4096));
  // This set runs into the damage. The rows on disk are gone by now, so the new file has to be
  // filled from the values the store holds in memory, with this change included.
  prefs.SetInt("level", 4);
  EXPECT_TRUE(prefs.IsPersistent());
  EXPECT_TRUE(fs::exists(Aside()));
  auto lines = Notices();
  ASSERT_EQ(lines.size(), 1u);
  // The wording differs from the "is damaged" of a fault found on opening.
  EXPECT_NE(lines[0].find("turned out damaged"), std::string::npos) << lines[0];
  prefs.SetString("skin", "red");
  PrefsStore reopened(file_, Options());
  EXPECT_EQ(reopened.GetInt("money"), 40);
  EXPECT_EQ(reopened.GetInt("level"), 4);
  // 299 % 26 is 13, so the value is 100 times the letter 'n', as MakeFullFile wrote it.
  EXPECT_EQ(reopened.GetString("key299"), std::string(100, 'a' + 299 % 26));
  EXPECT_EQ(reopened.GetString("skin"), "red");
}

TEST_F(PrefsStoreTest, AFileThatCannotBeOpenedRunsInMemoryAndTellsWhatIsLost) {
  std::ofstream(dir_ / "blocker") << "x";  // a file where the data folder should be
  // A path through a plain file cannot be opened by any user, so the test does not depend on
  // permissions.
  const fs::path file = dir_ / "blocker" / "prefs.sqlite";
  LogCapture capture(log_);
  PrefsStore prefs(file, Options());
  EXPECT_FALSE(prefs.IsPersistent());
  EXPECT_TRUE(prefs.AllChangesKept());  // nothing changed yet
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_NE(Notices()[0].find(file.string()), std::string::npos);
  EXPECT_NE(Notices()[0].find("permissions and free space"), std::string::npos);
  int hooked = 0;
  prefs.SetWriteHook([&](const std::string&, const PrefValue&) { ++hooked; });
  prefs.SetInt("money", 9);
  prefs.SetString("skin", "blue");
  prefs.DeleteKey("skin");
  EXPECT_EQ(prefs.GetInt("money"), 9);
  EXPECT_FALSE(prefs.HasKey("skin"));
  // The hook counts the two sets; the deletion does not go through it.
  EXPECT_EQ(hooked, 2);
  EXPECT_FALSE(prefs.AllChangesKept());
  // With no usable file there is nowhere to keep the changes. The second call fails as well but
  // must not repeat the notice.
  EXPECT_FALSE(prefs.Save());
  EXPECT_FALSE(prefs.Save());
  auto lines = Notices();
  ASSERT_EQ(lines.size(), 2u);  // the fault, then the loss, each once
  // Three calls but two changes: setting and then deleting "skin" counts once, by key.
  EXPECT_NE(lines[1].find("cannot keep 2 changes to preferences"), std::string::npos) << lines[1];
  EXPECT_EQ(capture.Count(Severity::Error), 2u);
  EXPECT_FALSE(fs::exists(dir_ / "blocker.unsaved"));
}

TEST_F(PrefsStoreTest, AFileHeldByAnotherProgramLosesNoChange) {
  testing_support::FileHolderProcess other(file_);
  {
    PrefsStore prefs(file_, Options());
    prefs.SetInt("money", 1);
    prefs.SetString("old", "gone soon");
  }
  {
    PrefsStore prefs(file_, Options());
    ASSERT_TRUE(other.Hold());
    prefs.SetInt("money", 2);
    prefs.SetString("skin", "red cap");
    prefs.DeleteKey("old");
    // With a retry interval of zero this tries the file again, fails and leaves the changes
    // waiting.
    prefs.Poll();
    EXPECT_EQ(prefs.GetInt("money"), 2);
    EXPECT_FALSE(prefs.HasKey("old"));
    EXPECT_FALSE(prefs.AllChangesKept());
    // The file uses a write-ahead log, so a reader gets in beside the holder and still sees the
    // last committed value.
    EXPECT_EQ(RawInt(file_, "SELECT value FROM prefs WHERE key = 'money'"), 1);
    // The pause notice: the held file cannot take them, the side file does.
    EXPECT_TRUE(prefs.Save());
    // Kept means safe on disk in either place; the main file still has the old values here.
    EXPECT_TRUE(prefs.AllChangesKept());
    auto lines = Notices();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("3 changes"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("another program holds it"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(SideFile().string()), std::string::npos) << lines[0];
    prefs.SetInt("money", 3);  // after the pause; the store's end (the quit) keeps it too
    EXPECT_FALSE(prefs.AllChangesKept());
  }
  EXPECT_EQ(Notices().size(), 1u);  // one line for a person, however often the side file is rewritten
  std::string error;
  auto kept = PrefsSideFile::Read(SideFile(), error);
  ASSERT_TRUE(kept) << error;
  // at() throws for a missing key, so it tells a key that was not recorded from one recorded as
  // deleted, which has an empty optional.
  EXPECT_EQ(kept->keys.at("money"), std::optional<PrefValue>(3));
  EXPECT_EQ(kept->keys.at("old"), std::nullopt);
  {
    // A start while the other program still holds the file reads the merged values.
    PrefsStore prefs(file_, Options());
    EXPECT_EQ(prefs.GetInt("money"), 3);
    EXPECT_EQ(prefs.GetString("skin"), "red cap");
    EXPECT_FALSE(prefs.HasKey("old"));
    EXPECT_TRUE(prefs.AllChangesKept());
  }
  // The side file must outlast a start that could not merge it into the main file, as it is the
  // sole copy of these changes on disk.
  EXPECT_TRUE(fs::exists(SideFile()));
  ASSERT_TRUE(other.Release());
  {
    // Opening the free file writes the waiting changes into it and then removes the side file.
    // Keys the side file does not name stay as the other program left them.
    PrefsStore prefs(file_, Options());
    EXPECT_EQ(prefs.GetInt("money"), 3);
    EXPECT_GT(prefs.GetInt("held-by"), 0);  // the other program's change stays too
    EXPECT_FALSE(fs::exists(SideFile()));
  }
  EXPECT_EQ(RawInt(file_, "SELECT value FROM prefs WHERE key = 'money'"), 3);
  EXPECT_EQ(RawInt(file_, "SELECT count(*) FROM prefs WHERE key = 'old'"), 0);
}

TEST_F(PrefsStoreTest, AFileHeldWhileTheStoreOpensIsNeverOverwrittenWithDefaults) {
  testing_support::FileHolderProcess other(file_);
  // A file another program made with the rollback journal: its exclusive lock keeps readers out.
  fs::create_directories(file_.parent_path());
  RawExec(file_, "PRAGMA journal_mode=DELETE; PRAGMA user_version=1;"
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                 "INSERT INTO prefs VALUES('level', 0, 37);");
  ASSERT_TRUE(other.Hold());
  {
    PrefsStore prefs(file_, Options());
    // Unlike a file held after opening, this one was never read, so the store has no true values
    // to build on.
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_EQ(prefs.GetInt("level"), 0);
    prefs.SetInt("level", 1);  // progress made from the default, never to be written over 37
    EXPECT_FALSE(prefs.Save());
  }
  // A side file would be merged at the next start and put 1 over the stored 37, so these changes
  // are reported as lost instead.
  EXPECT_FALSE(fs::exists(SideFile()));
  auto lines = Notices();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("is held by another program"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("cannot keep 1 change"), std::string::npos) << lines[1];
  ASSERT_TRUE(other.Release());
  // The next start finds the value from before, untouched by the session that could not read it.
  EXPECT_EQ(PrefsStore(file_, Options()).GetInt("level"), 37);
}

TEST_F(PrefsStoreTest, WaitingChangesAreRetriedWhileTheAppRunsAtMostOnceAnInterval) {
  testing_support::FileHolderProcess other(file_);
  { PrefsStore(file_, Options()).SetInt("money", 1); }
  const auto money = "SELECT value FROM prefs WHERE key = 'money'";
  {
    PrefsStore prefs(file_, Options());  // retries on every Poll
    ASSERT_TRUE(other.Hold());
    prefs.SetInt("money", 2);
    prefs.Poll();
    EXPECT_EQ(RawInt(file_, money), 1);
    ASSERT_TRUE(other.Release());
    prefs.Poll();
    EXPECT_EQ(RawInt(file_, money), 2);
    EXPECT_TRUE(prefs.AllChangesKept());
  }
  // The change reached the main file before the store closed, so nothing was left to put aside.
  EXPECT_FALSE(fs::exists(SideFile()));
  testing_support::FileHolderProcess again(file_);
  // An interval of an hour will not pass during the test, so a further try has to come from
  // something other than Poll.
  PrefsStore prefs(file_, Options(std::chrono::hours(1)));
  ASSERT_TRUE(again.Hold());
  prefs.SetInt("money", 3);  // tries once and waits
  ASSERT_TRUE(again.Release());
  prefs.SetInt("level", 5);  // joins the waiting change without another try
  prefs.Poll();
  // The file is free again, yet the value is still 2: Poll keeps to the interval.
  EXPECT_EQ(RawInt(file_, money), 2);
  EXPECT_TRUE(prefs.Save());  // the pause and quit notices always try
  EXPECT_EQ(RawInt(file_, money), 3);
  EXPECT_EQ(RawInt(file_, "SELECT value FROM prefs WHERE key = 'level'"), 5);
  // Changes that waited and then arrived cause no notice.
  EXPECT_TRUE(Notices().empty());
}

TEST_F(PrefsStoreTest, DeleteAllOnAHeldFileWaitsAndKeepsItsOrder) {
  testing_support::FileHolderProcess other(file_);
  {
    PrefsStore prefs(file_, Options());
    prefs.SetInt("money", 1);
    prefs.SetInt("level", 2);
  }
  {
    // The file is still held when this store ends, so closing writes the deletion and the later
    // set to the side file.
    PrefsStore prefs(file_, Options());
    ASSERT_TRUE(other.Hold());
    prefs.DeleteAll();
    prefs.SetInt("level", 1);  // set after the deletion: survives it
  }
  std::string error;
  auto kept = PrefsSideFile::Read(SideFile(), error);
  ASSERT_TRUE(kept) << error;
  // The deletion is kept as a flag for the whole file, not as a list of the keys known at the
  // time.
  EXPECT_TRUE(kept->clearAll);
  ASSERT_TRUE(other.Release());
  PrefsStore prefs(file_, Options());
  EXPECT_FALSE(prefs.HasKey("money"));
  // The flag also clears what the other program wrote, unlike single changes, which leave its key
  // alone.
  EXPECT_FALSE(prefs.HasKey("held-by"));
  // Merging must clear first and set afterwards; the other way round this value would be lost too.
  EXPECT_EQ(prefs.GetInt("level"), 1);
}

TEST_F(PrefsStoreTest, AnUnreadableSideFileIsMovedAsideAndNotApplied) {
  { PrefsStore(file_, Options()).SetInt("money", 5); }
  std::ofstream(SideFile(), std::ios::binary) << "tobin-prefs-unsaved 1\nint money 99\n";  // cut short
  PrefsStore prefs(file_, Options());
  // The line for "money" can be read by itself, but without the end mark the file counts as
  // incomplete and no part of it is applied.
  EXPECT_EQ(prefs.GetInt("money"), 5);
  EXPECT_FALSE(fs::exists(SideFile()));
  EXPECT_EQ(Bytes(SideFile().string() + ".corrupt-20261224T023000Z"), "tobin-prefs-unsaved 1\nint money 99\n");
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_NE(Notices()[0].find("no 'end' line"), std::string::npos) << Notices()[0];
}

TEST_F(PrefsStoreTest, LayoutVersionIsStampedOnNewAndOlderFiles) {
  { PrefsStore(file_, Options()).SetInt("money", 1); }
  EXPECT_EQ(RawInt(file_, "PRAGMA user_version"), 1);
  // A file from before the version existed: same table, number 0.
  const fs::path older = dir_ / "older.sqlite";
  RawExec(older, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                 "INSERT INTO prefs VALUES('level', 0, 12);");
  // The temporary store closes at the end of this statement, before the version is read back.
  EXPECT_EQ(PrefsStore(older, Options()).GetInt("level"), 12);
  EXPECT_EQ(RawInt(older, "PRAGMA user_version"), 1);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(PrefsStoreTest, AFileOfANewerLayoutIsRefusedAndLeftUntouched) {
  { PrefsStore(file_, Options()).SetInt("level", 30); }
  RawExec(file_, "PRAGMA user_version = 2;");
  // Read after the raw connection closed, so the new version number is already in the main file
  // and not in a journal.
  const std::string before = Bytes(file_);
  {
    PrefsStore prefs(file_, Options());
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_FALSE(prefs.HasKey("level"));  // not read: this build cannot know what the rows mean
    prefs.SetInt("level", 1);
    EXPECT_FALSE(prefs.Save());
  }
  // Comparing all bytes catches even a small write on opening, such as a changed version number.
  EXPECT_EQ(Bytes(file_), before);
  // No side file either: its changes were made without knowing the stored values, as with a file
  // held on opening.
  EXPECT_FALSE(fs::exists(SideFile()));
  EXPECT_EQ(RawInt(file_, "SELECT value FROM prefs WHERE key = 'level'"), 30);
  auto lines = Notices();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("layout 2, newer than this build reads (1)"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("cannot keep 1 change to preferences"), std::string::npos) << lines[1];
}

TEST_F(PrefsStoreTest, IntegersBeyondTheStoreRangeReadAsTheNearestWithAnError) {
  { PrefsStore(file_, Options()).SetInt("fine", 1); }
  // Kind 0 marks an integer. SQLite holds 64 bits, so a trillion fits the file but not an int,
  // which ends at 2147483647.
  RawExec(file_, "INSERT INTO prefs VALUES('high', 0, 1000000000000), ('low', 0, -1000000000000);");
  LogCapture capture(log_);
  PrefsStore prefs(file_, Options());
  EXPECT_EQ(prefs.GetInt("high"), std::numeric_limits<int>::max());
  EXPECT_EQ(prefs.GetInt("low"), std::numeric_limits<int>::min());
  EXPECT_EQ(prefs.GetInt("fine"), 1);
  // One error for each value out of range; the row that fits adds none.
  EXPECT_EQ(capture.Count(Severity::Error), 2u);
  EXPECT_TRUE(capture.Contains("holds 1000000000000"));
}

}  // namespace
}  // namespace engine
