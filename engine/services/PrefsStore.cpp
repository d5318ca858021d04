#include "engine/services/PrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <future>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/PrefsSideFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Kind codes as stored in the file; they are part of the file format, never renumber them.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2 };
static_assert(std::variant_size_v<PrefValue> == 3 && std::is_same_v<std::variant_alternative_t<kFloat, PrefValue>, float>,
              "the stored kind is the PrefValue index");

// Bumped for any change of the table that this code would misread; a file with a higher number
// is refused, a file with 0 was written before the number existed (same layout) and is stamped.
constexpr int kLayoutVersion = 1;

bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }
bool IsDamage(int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; }

std::string UtcStamp(std::chrono::system_clock::time_point t) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Fails with EEXIST instead of replacing `to`.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: look first (nothing else creates aside names).
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

struct Aside {
  fs::path path;      // where the file went
  std::string error;  // or why it could not be moved
};

// Moves `file` and its journals to `<file>.corrupt-<stamp>[-N]`, keeping every earlier aside file.
// A journal left behind would be replayed into the fresh file, so failing to move one is a fault.
Aside MoveAside(const fs::path& file, std::chrono::system_clock::time_point now) {
  static const char* journals[] = {"-wal", "-shm", "-journal"};
  const std::string base = file.string() + ".corrupt-" + UtcStamp(now);
  for (int n = 1; n < 1000; ++n) {
    std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    if (std::any_of(std::begin(journals), std::end(journals), [&](const char* j) { return Exists(aside + j); }))
      continue;
    if (!RenameNoReplace(file, aside)) {
      if (errno == EEXIST || errno == ENOTEMPTY) continue;
      return {{}, "it cannot be moved aside (" + std::string(std::strerror(errno)) + ")"};
    }
    for (const char* j : journals) {
      if (Exists(file.string() + j) && !RenameNoReplace(file.string() + j, aside + j))
        return {aside, "its journal '" + file.string() + j + "' cannot be moved aside (" + std::strerror(errno) + ")"};
    }
    return {aside, ""};
  }
  return {{}, "too many aside files already"};
}

}  // namespace

class PrefsStore::Impl {
 public:
  Impl(fs::path file, PrefsOptions options) : file_(std::move(file)), options_(std::move(options)) {
    if (!options_.now) options_.now = [] { return std::chrono::system_clock::now(); };
    Open();
  }
  ~Impl() {
    Save();
    Close(true);
  }

  const fs::path& file() const { return file_; }
  bool persistent() const { return db_ != nullptr; }

  template <class T>
  const T* Find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
  }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }

  void Set(const std::string& key, PrefValue value) {
    values_[key] = value;
    Changed(key);
    if (writeHook_) writeHook_(key, value);
  }
  void Delete(const std::string& key) {
    bool had = values_.erase(key) != 0;
    Changed(key);
    if (had && deleteHook_) deleteHook_(key);
  }
  void DeleteAll() {
    bool wasWaiting = Waiting();
    std::vector<std::string> removed;
    for (auto& [key, value] : values_) removed.push_back(key);
    values_.clear();
    unsaved_.clear();
    clearAll_ = true;
    sideFileCurrent_ = false;
    WriteWaiting(!wasWaiting);
    if (deleteHook_)
      for (auto& key : removed) deleteHook_(key);
  }

  void Poll() {
    if (Waiting()) WriteWaiting(false);
  }

  bool Save() {
    if (db_ && WriteWaiting(true)) Checkpoint();
    if (!Waiting() || sideFileCurrent_) return true;
    if (!loaded_) {
      ReportLoss("the file could not be read when the store opened (said above)");
      return false;
    }
    const fs::path side = PrefsSideFile::PathFor(file_);
    std::string error = PrefsSideFile::Write(side, WaitingChanges());
    // The side file's room was set aside when the store opened: given up now, it takes the changes
    // on a disk that has nothing else left.
    for (int tries = 0; !error.empty() && tries < kRoomTries && GiveUpRoom(); ++tries)
      error = PrefsSideFile::Write(side, WaitingChanges());
    if (!error.empty()) {
      ReportLoss("'" + file_.string() + "' cannot take them (" + lastFault_ + ") and " + error);
      return false;
    }
    sideFileCurrent_ = sideFileExists_ = true;
    std::string text = "'" + file_.string() + "' cannot take " + Count() + " now (" + lastFault_ + "); kept in '" +
                       side.string() + "', applied at the next start";
    // One line for a person: later rewrites of the same side file only reach the log.
    Report(Severity::Warning, text, !sideFileTold_);
    sideFileTold_ = true;
    return true;
  }

  bool AllChangesKept() const { return !Waiting() || sideFileCurrent_; }

  WriteHook writeHook_;
  DeleteHook deleteHook_;
  std::function<bool()> makeRoom_;


  // Integers are 64-bit; a 32-bit reader of one beyond its range (written by another program, or
  // meant for a 64-bit reader) gets the nearest value it can hold, with an error line.
  int NarrowInt(const std::string& key, std::int64_t stored) {
    auto sound = static_cast<int>(std::clamp<std::int64_t>(stored, std::numeric_limits<int>::min(),
                                                           std::numeric_limits<int>::max()));
    if (sound != stored)
      Report(Severity::Error, "key '" + key + "' in '" + file_.string() + "' holds " + std::to_string(stored) +
                                  ", beyond the range of a 32-bit integer; read as " + std::to_string(sound) + ".", false);
    return sound;
  }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
  enum class Fault { None, Damaged, Busy, Newer, Failed };

  // ---- opening -------------------------------------------------------------------------------

  void Open() {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec)
      return InMemory("cannot create the folder of '" + file_.string() + "': " + ec.message() + "." + kSpaceHint +
                      kMemoryHint);
    auto status = fs::status(file_, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      const char* what = fs::is_directory(status) ? "a folder" : "something that is not a file";
      Aside moved = MoveAside(file_, options_.now());
      if (!moved.error.empty())
        return InMemory(std::string(what) + " stands where the preferences file '" + file_.string() + "' belongs and " +
                        moved.error + "; remove it." + kMemoryHint);
      Report(Severity::Error,
             std::string(what) + " stood where the preferences file '" + file_.string() + "' belongs; moved aside as '" +
                 moved.path.string() + "', preferences start afresh. Check what put it there.",
             true);
    }
    // SQLite takes an empty file for a new database, so a file that lost its pages (a disk that was
    // full, a copy cut short) would start a fresh player in silence.
    std::error_code walEc;
    const std::uintmax_t walBytes = fs::file_size(file_.string() + "-wal", walEc);
    if (fs::is_regular_file(status) && fs::file_size(file_, ec) == 0 && !ec && (walEc || walBytes == 0))
      Report(Severity::Error,
             "'" + file_.string() + "' is empty (0 bytes): whatever progress it held is gone, and preferences start "
                                    "afresh. A disk that was full or a copy cut short leaves a file like this.",
             true);
    std::string reason;
    Fault fault = Connect(reason, /*syncBehind=*/true);
    if (fault == Fault::Damaged) {
      Close(false);  // no checkpoint: the damaged file and its journal go aside as they are
      Aside moved = MoveAside(file_, options_.now());
      if (!moved.error.empty() && moved.path.empty())
        return InMemory("'" + file_.string() + "' is damaged (" + reason + ") and " + moved.error + "." + kMemoryHint);
      if (!moved.error.empty())
        return InMemory("'" + file_.string() + "' is damaged (" + reason + "); moved aside as '" + moved.path.string() +
                        "' but " + moved.error + "." + kMemoryHint);
      Report(Severity::Error,
             "'" + file_.string() + "' is damaged (" + reason + "); moved aside as '" + moved.path.string() +
                 "' and preferences start afresh. The damage comes from the storage or from an edit outside the app, "
                 "not from missing permissions or space.",
             true);
      fault = Connect(reason);
    }
    switch (fault) {
      case Fault::None: {
        loaded_ = true;
        // The new file's syncs and the side file's room are the disk's work alone: they run behind
        // while the app comes up, and anything that writes waits for them first (SetUpDone).
        const bool syncFile = std::exchange(setUpToSync_, false);
        setUp_ = std::async(std::launch::async, [file = file_, syncFile] {
          const int rc = syncFile ? SyncSetUp(file) : SQLITE_OK;
          SetRoomAside(file);
          return rc;
        });
        return MergeSideFile();
      }
      case Fault::Busy:
        return InMemory("'" + file_.string() + "' is held by another program (" + reason +
                        "); close that program and restart the app." + kMemoryHint);
      case Fault::Newer:
        return InMemory("'" + file_.string() + "' " + reason +
                        "; it is left untouched for the newer version of the app." + kMemoryHint);
      case Fault::Damaged:
      case Fault::Failed:
        return InMemory("cannot open '" + file_.string() + "': " + reason + "." + kSpaceHint + kMemoryHint);
    }
  }

  // Opens the file and reads every value; on a fault the connection is left for Close. With
  // `syncBehind`, a new file's set-up is synced by the caller's task (setUpToSync_), not here.
  Fault Connect(std::string& reason, bool syncBehind = false) {
    std::error_code ec;  // not found is reported here too; only the type tells
    const bool settingUp = fs::symlink_status(file_, ec).type() == fs::file_type::not_found;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);  // even a failed open hands back a handle that must be closed
    if (rc != SQLITE_OK) return Classify(rc, reason);
    sqlite3_busy_timeout(db_.get(), static_cast<int>(options_.openTimeout.count()));
    int version = 0;
    if ((rc = ReadVersion(version)) != SQLITE_OK) return Classify(rc, reason);
    if (version > kLayoutVersion) {
      reason = "has layout " + std::to_string(version) + ", newer than this build reads (" +
               std::to_string(kLayoutVersion) + ")";
      return Fault::Newer;
    }
    if (Fault f = QuickCheck(reason); f != Fault::None) return f;
    if ((rc = Configure(settingUp)) != SQLITE_OK) return Classify(rc, reason);
    bool stampBusy = false;
    if (version < kLayoutVersion && (rc = Stamp()) != SQLITE_OK) {
      // A held file of the old layout is still readable; it gets its number next time.
      if (!IsBusy(rc)) return Classify(rc, reason);
      stampBusy = true;
    }
    if (settingUp && syncBehind) {
      // Every commit from here on is synced as always; the set-up's own files are synced behind.
      if ((rc = sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return Classify(rc, reason);
      setUpToSync_ = true;
    } else if (settingUp && (rc = FinishSetUp()) != SQLITE_OK) {
      return Classify(rc, reason);
    }
    if ((rc = PrepareAll()) != SQLITE_OK) {
      if (stampBusy) {
        reason = "another program holds it before it has its table";
        return Fault::Busy;
      }
      // A file of a known layout without the table or its columns is no preferences file.
      return (rc & 0xFF) == SQLITE_ERROR ? (reason = "not laid out as preferences: " + Message(), Fault::Damaged)
                                         : Classify(rc, reason);
    }
    if ((rc = LoadAll()) != SQLITE_OK) return Classify(rc, reason);
    sqlite3_busy_timeout(db_.get(), static_cast<int>(options_.busyTimeout.count()));
    return Fault::None;
  }

  Fault Classify(int rc, std::string& reason) {
    reason = Message(rc);
    if (IsDamage(rc)) return Fault::Damaged;
    if (IsBusy(rc)) return Fault::Busy;
    return Fault::Failed;
  }

  std::string Message(int rc = SQLITE_OK) const {
    if (db_ && sqlite3_errcode(db_.get()) != SQLITE_OK) return sqlite3_errmsg(db_.get());
    return rc == SQLITE_OK ? "unknown fault" : sqlite3_errstr(rc);
  }

  int ReadVersion(int& version) {
    Statement st;
    int rc = Prepare("PRAGMA user_version", st);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) return rc;
    version = sqlite3_column_int(st.get(), 0);
    return SQLITE_OK;
  }

  // A file whose pages do not hold together is moved aside before anything is read from it.
  Fault QuickCheck(std::string& reason) {
    Statement st;
    int rc = Prepare("PRAGMA quick_check", st);
    if (rc != SQLITE_OK) return Classify(rc, reason);
    std::string first;
    int rows = 0;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      auto raw = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      std::string text = raw ? raw : "";
      ++rows;
      // The first finding, past the heading that names the database.
      if (first.empty() && text.rfind("*** in database", 0) != 0) first = text;
    }
    if (rc != SQLITE_DONE) return Classify(rc, reason);
    if (rows == 1 && first == "ok") return Fault::None;
    reason = "integrity check: " + first;
    return Fault::Damaged;
  }

  // `settingUp`: the file is new, and its set-up (the switch to WAL, the table, the layout number)
  // runs without a sync at each step, then reaches the disk at once in FinishSetUp: a first start
  // synced seven times before it stored its first value. A power cut during the set-up loses no
  // value (there is none yet): the next start finds no file, an empty one or a damaged one, which
  // goes aside, and sets up again.
  int Configure(bool settingUp) {
    // WAL: a commit is one append to the journal, and readers never block the writer.
    // synchronous=NORMAL would already survive a killed process (a commit is in the OS's file
    // cache before it returns). FULL also syncs the journal to the device on every commit, so a
    // phone that loses power keeps the last purchase too. Measured with bench/PrefsBench.cpp on an
    // ext4 disk: about 0.17 ms a set with FULL against 0.03 ms with NORMAL; sets are rare (a few per
    // player action), so the safer mode costs nothing a player can notice.
    // The journal is folded into the file every 64 pages and cut back to 256 KiB after each fold:
    // left to SQLite's defaults it grows to megabytes, space that a nearly full disk then lacks for
    // the progress itself.
    int rc = sqlite3_exec(db_.get(),
                          settingUp ? "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=64; "
                                      "PRAGMA journal_size_limit=262144;"
                                    : "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=64; "
                                      "PRAGMA journal_size_limit=262144;",
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    Statement mode;
    if ((rc = Prepare("PRAGMA journal_mode", mode)) != SQLITE_OK) return rc;
    if (sqlite3_step(mode.get()) == SQLITE_ROW) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
      if (text == nullptr || std::string(text) != "wal") {
        // Still durable with the rollback journal, only slower; some file systems refuse WAL.
        Report(Severity::Warning, "'" + file_.string() + "' runs without WAL journal (mode '" + (text ? text : "?") +
                                      "'); the file system may not support it.", false);
      }
    }
    return SQLITE_OK;
  }

  // The set-up's files synced once, the file, its write-ahead journal and their folder (what every
  // step would have synced), then every commit from here on synced as always.
  int FinishSetUp() {
    if (int rc = SyncSetUp(file_); rc != SQLITE_OK) return rc;
    return sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  }

  // The syncs of FinishSetUp, on any thread: they touch the files by name, never the connection.
  static int SyncSetUp(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    for (const fs::path& path : {file, fs::path(file.string() + "-wal"), folder}) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ENOENT && path != file && path != folder) continue;  // no journal yet (a busy stamp)
        return SQLITE_IOERR;
      }
      const bool synced = ::fsync(fd) == 0;
      ::close(fd);
      if (!synced) return SQLITE_IOERR_FSYNC;
    }
    return SQLITE_OK;
  }

  // Waits for the open's work behind (SyncSetUp, SetRoomAside). A new file whose set-up did not
  // reach the disk is given up as an open that failed is: nothing was written to it yet, since
  // every write waits here first. False then.
  bool SetUpDone() {
    if (!setUp_.valid()) return true;
    const int rc = setUp_.get();
    if (rc == SQLITE_OK) return true;
    std::string reason;
    Classify(rc, reason);
    InMemory("cannot open '" + file_.string() + "': " + reason + "." + kSpaceHint + kMemoryHint);
    return false;
  }

  int Stamp() {
    std::string sql = "BEGIN IMMEDIATE;"
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                      "PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";COMMIT;";
    int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) RollBack();
    return rc;
  }

  int Prepare(const char* sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
  }

  int PrepareAll() {
    const std::pair<const char*, Statement*> statements[] = {
        {"INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
         &upsert_},
        {"DELETE FROM prefs WHERE key = ?1", &delete_},
        {"DELETE FROM prefs", &deleteAll_},
        {"SELECT key, kind, value FROM prefs", &selectAll_},
        {"BEGIN IMMEDIATE", &begin_},
        {"COMMIT", &commit_}};
    for (auto& [sql, statement] : statements)
      if (int rc = Prepare(sql, *statement); rc != SQLITE_OK) return rc;
    return SQLITE_OK;
  }

  int LoadAll() {
    sqlite3_stmt* st = selectAll_.get();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      int kind = sqlite3_column_int(st, 1);
      int type = sqlite3_column_type(st, 2);
      if (kind == kInt && type == SQLITE_INTEGER) {
        values_[key] = static_cast<std::int64_t>(sqlite3_column_int64(st, 2));
      } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        values_[key] = static_cast<float>(sqlite3_column_double(st, 2));
      } else if (kind == kFloat && type == SQLITE_NULL) {
        values_[key] = std::numeric_limits<float>::quiet_NaN();  // SQLite stores a NaN as NULL
      } else if (kind == kText && type != SQLITE_NULL) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        values_[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
      } else {
        Report(Severity::Warning, "key '" + key + "' in '" + file_.string() +
                                      "' has an unknown kind or value type; it reads as absent until set again.", false);
      }
    }
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }


  // Applies changes an earlier run could not write, before anything reads the store.
  void MergeSideFile() {
    const fs::path side = PrefsSideFile::PathFor(file_);
    if (!Exists(side)) return;
    std::string error;
    std::optional<PrefsChanges> changes = PrefsSideFile::Read(side, error);
    if (!changes) {
      Aside moved = MoveAside(side, options_.now());
      Report(Severity::Error,
             "the unsaved changes in '" + side.string() + "' cannot be read (" + error + ")" +
                 (moved.path.empty() ? "; " + moved.error : "; moved aside as '" + moved.path.string() + "'") +
                 ". They are not applied.",
             true);
      return;
    }
    if (changes->clearAll) values_.clear();
    clearAll_ = changes->clearAll;
    for (auto& [key, value] : changes->keys) {
      if (value)
        values_[key] = *value;
      else
        values_.erase(key);
      unsaved_.insert(key);
    }
    sideFileExists_ = sideFileCurrent_ = true;
    Report(Severity::Info, "applying " + Count() + " that an earlier run kept in '" + side.string() + "'", false);
    WriteWaiting(true);
  }

  // ---- writing -------------------------------------------------------------------------------

  bool Waiting() const { return clearAll_ || !unsaved_.empty(); }
  std::string Count() const {
    size_t n = unsaved_.size() + (clearAll_ ? 1 : 0);
    return std::to_string(n) + (n == 1 ? " change" : " changes");
  }

  void Changed(const std::string& key) {
    bool wasWaiting = Waiting();
    unsaved_.insert(key);
    sideFileCurrent_ = false;
    // Once changes wait, later ones join them instead of each waiting on the busy file again.
    WriteWaiting(!wasWaiting);
  }

  // Writes every waiting change in one transaction. `now` skips the retry interval.
  bool WriteWaiting(bool now) {
    if (!Waiting()) return true;
    if (!SetUpDone() || !db_) return false;
    auto clock = std::chrono::steady_clock::now();
    if (!now && clock - lastTry_ < options_.retryInterval) return false;
    lastTry_ = clock;
    int rc = Transaction();
    // Progress comes before anything else on the disk: while others can give up space (the pack
    // cache evicting its oldest entries), the write is tried again at once.
    for (int tries = 0; rc != SQLITE_OK && IsSpace(rc) && makeRoom_ && tries < kRoomTries && makeRoom_(); ++tries)
      rc = Transaction();
    if (rc == SQLITE_OK) {
      Written();
      return true;
    }
    WriteFault(rc);
    return !Waiting();  // a recovery into a fresh file may have written everything
  }

  int Transaction() {
    int rc = Run(begin_.get());
    if (rc == SQLITE_DONE && clearAll_) rc = Run(deleteAll_.get());
    for (auto it = unsaved_.begin(); rc == SQLITE_DONE && it != unsaved_.end(); ++it) rc = WriteKey(*it);
    if (rc == SQLITE_DONE) rc = Run(commit_.get());
    if (rc == SQLITE_DONE) return SQLITE_OK;
    lastFault_ = Message(rc);
    RollBack();
    return rc;
  }

  int WriteKey(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) {
      sqlite3_bind_text(delete_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      return Run(delete_.get());
    }
    const PrefValue& value = it->second;
    sqlite3_stmt* st = upsert_.get();
    // SQLITE_STATIC: the strings outlive the step, and Run resets the statement before returning.
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
    if (auto i = std::get_if<std::int64_t>(&value)) sqlite3_bind_int64(st, 3, *i);
    if (auto f = std::get_if<float>(&value)) sqlite3_bind_double(st, 3, *f);
    if (auto s = std::get_if<std::string>(&value))
      sqlite3_bind_text(st, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    return Run(st);
  }

  int Run(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
  }

  void RollBack() {
    if (db_ && !sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }

  void Written() {
    if (busyTold_ || writeFaultTold_ || sideFileExists_)
      Report(Severity::Info, "wrote " + Count() + " that had waited to '" + file_.string() + "'", false);
    unsaved_.clear();
    clearAll_ = false;
    busyTold_ = writeFaultTold_ = false;
    RemoveSideFile();
  }

  // The side file must go once the file holds its changes: left behind, it would bring them
  // back over newer values at the next start.
  void RemoveSideFile() {
    if (!sideFileExists_) return;
    const fs::path side = PrefsSideFile::PathFor(file_);
    std::error_code ec;
    fs::remove(side, ec);
    if (ec) {
      Report(Severity::Error, "cannot remove '" + side.string() + "' (" + ec.message() +
                                  "), whose changes are now in the file; remove it before the next start.", true);
      return;
    }
    sideFileExists_ = sideFileCurrent_ = false;
  }

  void WriteFault(int rc) {
    if (IsDamage(rc)) return RecoverFromDamage();
    if (IsBusy(rc)) {
      lastFault_ = "another program holds it";
      if (!busyTold_)
        Report(Severity::Warning, "'" + file_.string() + "' is held by another program; writing " + Count() +
                                      " is retried until it is free", false);
      busyTold_ = true;
      return;
    }
    if (!writeFaultTold_)
      Report(Severity::Error, "cannot write to '" + file_.string() + "': " + lastFault_ + "; writing " + Count() +
                                  " is retried." + kSpaceHint, true);
    writeFaultTold_ = true;
  }

  // A file that turns out damaged while the app runs goes aside; every value the store knows is
  // written to a fresh one, so nothing of this session or earlier ones is lost.
  void RecoverFromDamage() {
    const std::string reason = lastFault_;
    Close(false);
    if (recovered_) return InMemory("'" + file_.string() + "' is damaged again (" + reason + ")." + kMemoryHint);
    recovered_ = true;
    Aside moved = MoveAside(file_, options_.now());
    if (moved.path.empty() || !moved.error.empty())
      return InMemory("'" + file_.string() + "' turned out damaged (" + reason + ") and " +
                      (moved.error.empty() ? "it cannot be moved aside" : moved.error) + "." + kMemoryHint);
    std::string openFault;
    std::map<std::string, PrefValue> known = std::move(values_);
    values_.clear();
    Fault fault = Connect(openFault);
    values_ = std::move(known);
    if (fault != Fault::None)
      return InMemory("'" + file_.string() + "' turned out damaged (" + reason + "); moved aside as '" +
                      moved.path.string() + "', but a fresh file cannot be opened: " + openFault + "." + kMemoryHint);
    clearAll_ = false;
    unsaved_.clear();
    for (auto& [key, value] : values_) unsaved_.insert(key);
    sideFileCurrent_ = false;
    Report(Severity::Error, "'" + file_.string() + "' turned out damaged (" + reason + "); moved aside as '" +
                                moved.path.string() + "', the " + std::to_string(values_.size()) +
                                " values the store knows go to a fresh file.", true);
    WriteWaiting(true);
  }

  void Checkpoint() {
    int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (IsDamage(rc)) {
      lastFault_ = Message(rc);
      return RecoverFromDamage();
    }
    // Busy means another connection is reading; the journal still holds every value safely.
    if (rc != SQLITE_OK && !IsBusy(rc))
      Report(Severity::Error, "cannot fold the journal into '" + file_.string() + "': " + Message(rc) +
                                  ". The values stay safe in the journal.", false);
  }

  // ---- faults --------------------------------------------------------------------------------

  static constexpr const char* kMemoryHint = " Preferences are kept in memory only until the app restarts.";
  static constexpr const char* kSpaceHint = " Check the data folder's permissions and free space.";
  static constexpr int kRoomTries = 64;
  // The space kept for the side file (`<file>.reserve`): far more than a session's changes take.
  static constexpr off_t kReserveBytes = 64 << 10;

  static bool IsSpace(int rc) { return (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR; }

  fs::path ReservePath() const { return file_.string() + ".reserve"; }

  // Keeps kReserveBytes of the disk for the side file, in a file of its own, made when missing.
  // Any thread (the open's work behind).
  static void SetRoomAside(const fs::path& file) {
    const fs::path reserve = file.string() + ".reserve";
    std::error_code ec;
    if (fs::file_size(reserve, ec) == static_cast<std::uintmax_t>(kReserveBytes) && !ec) return;
    const int fd = ::open(reserve.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return;  // no room kept; the side file takes its chances
    const bool kept = ::posix_fallocate(fd, 0, kReserveBytes) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!kept) fs::remove(reserve, ec);
  }

  // Frees space for the side file: the room set aside first, then whatever others can give up.
  bool GiveUpRoom() {
    SetUpDone();  // the room may still be being set aside
    std::error_code ec;
    if (fs::remove(ReservePath(), ec)) return true;
    return makeRoom_ && makeRoom_();
  }

  // `checkpoint` false leaves the journal as it is (a damaged or refused file is not written).
  void Close(bool checkpoint) {
    SetUpDone();
    for (Statement* s : {&upsert_, &delete_, &deleteAll_, &selectAll_, &begin_, &commit_}) s->reset();
    if (db_ && !checkpoint) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db_.reset();
  }

  void InMemory(const std::string& text) {
    Close(false);
    lastFault_ = "the store lost the file, as said before";
    Report(Severity::Error, text, true);
  }

  void ReportLoss(const std::string& why) {
    if (lossTold_) return;
    lossTold_ = true;
    Report(Severity::Error, "cannot keep " + Count() + " to preferences: " + why + ".", true);
  }

  PrefsChanges WaitingChanges() const {
    PrefsChanges changes;
    changes.clearAll = clearAll_;
    for (const auto& key : unsaved_) {
      auto it = values_.find(key);
      changes.keys[key] = it == values_.end() ? std::nullopt : std::optional<PrefValue>(it->second);
    }
    return changes;
  }

  void Report(Severity severity, const std::string& text, bool tellPerson) {
    std::string line = "PrefsStore: " + text;
    std::replace(line.begin(), line.end(), '\n', ' ');  // one line, whatever SQLite's text holds
    if (options_.log) options_.log->Write(severity, line);
    if (tellPerson && options_.notices) *options_.notices << line << std::endl;
  }

  fs::path file_;
  PrefsOptions options_;
  // Declared before the statements: members die in reverse order, so statements finalize first.
  std::unique_ptr<sqlite3, DbCloser> db_;
  Statement upsert_, delete_, deleteAll_, selectAll_, begin_, commit_;
  // Every known value. Reads come from here, so a disk fault later loses nothing already known.
  std::map<std::string, PrefValue> values_;
  // What the file does not hold yet: a deletion of every key first, then these keys' values
  // (a key absent from values_ is to be deleted).
  bool clearAll_ = false;
  std::set<std::string> unsaved_;
  std::future<int> setUp_;        // the open's work behind: a new file's syncs, the side file's room
  bool setUpToSync_ = false;      // Connect set up a new file whose syncs the open's work does
  bool loaded_ = false;           // values_ started from the file, so waiting changes may go to a side file
  bool sideFileExists_ = false;   // a side file of ours (or merged from an earlier run) is on disk
  bool sideFileCurrent_ = false;  // ...and holds exactly what waits
  bool recovered_ = false;
  bool busyTold_ = false, writeFaultTold_ = false, sideFileTold_ = false, lossTold_ = false;
  std::string lastFault_;
  std::chrono::steady_clock::time_point lastTry_{};
};

namespace {
PrefsOptions WithLog(Log* log) {
  PrefsOptions options;
  options.log = log;
  return options;
}
}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file, Log* log) : PrefsStore(std::move(file), WithLog(log)) {}
PrefsStore::PrefsStore(std::filesystem::path file, PrefsOptions options)
    : impl_(std::make_unique<Impl>(std::move(file), std::move(options))) {}
PrefsStore::~PrefsStore() = default;
PrefsStore::PrefsStore(PrefsStore&&) noexcept = default;
PrefsStore& PrefsStore::operator=(PrefsStore&&) noexcept = default;

int PrefsStore::GetInt(const std::string& key, int def) const {
  auto v = impl_->Find<std::int64_t>(key);
  return v ? impl_->NarrowInt(key, *v) : def;
}

std::int64_t PrefsStore::GetInt64(const std::string& key, std::int64_t def) const {
  auto v = impl_->Find<std::int64_t>(key);
  return v ? *v : def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
  auto v = impl_->Find<float>(key);
  return v ? *v : def;
}

std::string PrefsStore::GetString(const std::string& key, std::string def) const {
  auto v = impl_->Find<std::string>(key);
  return v ? *v : def;
}

void PrefsStore::SetInt(const std::string& key, int value) { impl_->Set(key, std::int64_t{value}); }
void PrefsStore::SetInt64(const std::string& key, std::int64_t value) { impl_->Set(key, value); }
void PrefsStore::SetFloat(const std::string& key, float value) { impl_->Set(key, value); }
void PrefsStore::SetString(const std::string& key, const std::string& value) { impl_->Set(key, value); }
bool PrefsStore::HasKey(const std::string& key) const { return impl_->Has(key); }
void PrefsStore::DeleteKey(const std::string& key) { impl_->Delete(key); }
void PrefsStore::DeleteAll() { impl_->DeleteAll(); }
void PrefsStore::Poll() { impl_->Poll(); }
bool PrefsStore::Save() { return impl_->Save(); }
bool PrefsStore::AllChangesKept() const { return impl_->AllChangesKept(); }
void PrefsStore::SetWriteHook(WriteHook hook) { impl_->writeHook_ = std::move(hook); }
void PrefsStore::SetMakeRoom(std::function<bool()> makeRoom) { impl_->makeRoom_ = std::move(makeRoom); }
void PrefsStore::SetDeleteHook(DeleteHook hook) { impl_->deleteHook_ = std::move(hook); }
bool PrefsStore::IsPersistent() const { return impl_->persistent(); }
const std::filesystem::path& PrefsStore::File() const { return impl_->file(); }

}  // namespace engine
