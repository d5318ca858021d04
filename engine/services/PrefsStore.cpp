#include "engine/services/PrefsStore.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Kind codes as stored in the file; they are part of the file format, never renumber them.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2 };
static_assert(std::variant_size_v<PrefValue> == 3 && std::is_same_v<std::variant_alternative_t<kFloat, PrefValue>, float>,
              "the stored kind is the PrefValue index");

// Another process (a second copy of the app, a tool) may hold the lock briefly.
constexpr int kBusyTimeoutMs = 2000;

}  // namespace

void PrefsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void PrefsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

PrefsStore::PrefsStore(std::filesystem::path file, Log* log) : file_(std::move(file)), log_(log) { Open(); }

PrefsStore::~PrefsStore() = default;
PrefsStore::PrefsStore(PrefsStore&&) noexcept = default;
PrefsStore& PrefsStore::operator=(PrefsStore&&) noexcept = default;

void PrefsStore::Open() {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) return FallBackToMemory("cannot create the folder of preferences file", ec.message());
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);  // even a failed open hands back a handle that must be closed
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
  bool ready = rc == SQLITE_OK && Configure() &&
               Prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       upsert_) &&
               Prepare("DELETE FROM prefs WHERE key = ?1", delete_) && Prepare("DELETE FROM prefs", deleteAll_) &&
               Prepare("SELECT key, kind, value FROM prefs", selectAll_) && LoadAll();
  if (!ready) FallBackToMemory("cannot open preferences file");
}

bool PrefsStore::Configure() {
  // WAL: a commit is one append to the journal, and readers never block the writer.
  // synchronous=NORMAL would already survive a killed process (a commit is in the OS's file
  // cache before it returns). FULL also syncs the journal to the device on every commit, so a
  // phone that loses power keeps the last purchase too. Measured with bench/PrefsBench.cpp on an
  // ext4 disk: about 0.17 ms a set with FULL against 0.03 ms with NORMAL; sets are rare (a few per
  // player action), so the safer mode costs nothing a player can notice.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
  if (sqlite3_exec(db_.get(), setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  Statement mode;
  if (!Prepare("PRAGMA journal_mode", mode)) return false;
  if (sqlite3_step(mode.get()) == SQLITE_ROW) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    if (log_ && (text == nullptr || std::string(text) != "wal")) {
      // Still durable with the rollback journal, only slower; some file systems refuse WAL.
      log_->Write(Severity::Warning, "PrefsStore: '" + file_.string() + "' runs without WAL journal (mode '" +
                                         (text ? text : "?") + "'); the file system may not support it.");
    }
  }
  return true;
}

bool PrefsStore::Prepare(const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  return rc == SQLITE_OK;
}

bool PrefsStore::LoadAll() {
  sqlite3_stmt* st = selectAll_.get();
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    int kind = sqlite3_column_int(st, 1);
    int type = sqlite3_column_type(st, 2);
    if (kind == kInt && type == SQLITE_INTEGER) {
      values_[key] = static_cast<int>(sqlite3_column_int64(st, 2));
    } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      values_[key] = static_cast<float>(sqlite3_column_double(st, 2));
    } else if (kind == kFloat && type == SQLITE_NULL) {
      values_[key] = std::numeric_limits<float>::quiet_NaN();  // SQLite stores a NaN as NULL
    } else if (kind == kText && type != SQLITE_NULL) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      values_[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
    } else if (log_) {
      log_->Write(Severity::Warning, "PrefsStore: key '" + key + "' in '" + file_.string() +
                                         "' has an unknown kind or value type; it reads as absent until set again.");
    }
  }
  sqlite3_reset(st);
  return rc == SQLITE_DONE;
}

bool PrefsStore::Run(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE;
}

bool PrefsStore::WriteRow(const std::string& key, const PrefValue& value) {
  sqlite3_stmt* st = upsert_.get();
  // SQLITE_STATIC: the strings outlive the step, and Run resets the statement before returning.
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
  if (auto i = std::get_if<int>(&value)) sqlite3_bind_int(st, 3, *i);
  if (auto f = std::get_if<float>(&value)) sqlite3_bind_double(st, 3, *f);
  if (auto s = std::get_if<std::string>(&value))
    sqlite3_bind_text(st, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
  return Run(st);
}

void PrefsStore::FallBackToMemory(const std::string& what, std::string reason) {
  if (log_) {
    if (reason.empty()) reason = db_ ? sqlite3_errmsg(db_.get()) : "out of memory";
    log_->Write(Severity::Error, "PrefsStore: " + what + " '" + file_.string() + "': " + reason +
                                     ". Preferences are kept in memory only until the app restarts; "
                                     "check the data folder's permissions and free space.");
  }
  upsert_.reset();
  delete_.reset();
  deleteAll_.reset();
  selectAll_.reset();
  db_.reset();
}

bool PrefsStore::Busy() const {
  int rc = db_ ? sqlite3_errcode(db_.get()) & 0xFF : SQLITE_OK;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Another connection held the file past the busy timeout (a second copy of the app, a tool): the
// change is kept and written with the next one, instead of giving up on the file for good.
void PrefsStore::KeepForLater(const std::string& key) {
  unsaved_.insert(key);
  if (log_) log_->Write(Severity::Warning, "PrefsStore: '" + file_.string() + "' is busy; '" + key + "' is written later");
}

bool PrefsStore::WriteUnsaved() {
  while (db_ && !unsaved_.empty()) {
    const std::string key = *unsaved_.begin();
    auto it = values_.find(key);
    bool ok = true;
    if (it != values_.end()) {
      ok = WriteRow(key, it->second);
    } else {
      sqlite3_bind_text(delete_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      ok = Run(delete_.get());
    }
    if (!ok) {
      if (Busy()) return false;
      FallBackToMemory("cannot write key '" + key + "' to");
      return false;
    }
    unsaved_.erase(key);
  }
  return true;
}

void PrefsStore::Store(const std::string& key, PrefValue value) {
  values_[key] = value;
  if (db_) {
    if (!WriteUnsaved())
      unsaved_.insert(key);
    else if (!WriteRow(key, value)) {
      if (Busy())
        KeepForLater(key);
      else
        FallBackToMemory("cannot write key '" + key + "' to");
    }
  }
  if (writeHook_) writeHook_(key, value);
}

template <class T>
const T* PrefsStore::Find(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

int PrefsStore::GetInt(const std::string& key, int def) const {
  auto v = Find<int>(key);
  return v ? *v : def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
  auto v = Find<float>(key);
  return v ? *v : def;
}

std::string PrefsStore::GetString(const std::string& key, std::string def) const {
  auto v = Find<std::string>(key);
  return v ? *v : def;
}

void PrefsStore::SetInt(const std::string& key, int value) { Store(key, value); }
void PrefsStore::SetFloat(const std::string& key, float value) { Store(key, value); }
void PrefsStore::SetString(const std::string& key, const std::string& value) { Store(key, value); }

bool PrefsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefsStore::DeleteKey(const std::string& key) {
  bool had = values_.erase(key) != 0;
  if (db_) {
    if (!WriteUnsaved()) {
      unsaved_.insert(key);
    } else {
      sqlite3_bind_text(delete_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (!Run(delete_.get())) {
        if (Busy())
          KeepForLater(key);
        else
          FallBackToMemory("cannot delete key '" + key + "' from");
      }
    }
  }
  if (had && deleteHook_) deleteHook_(key);
}

void PrefsStore::DeleteAll() {
  if (db_ && !Run(deleteAll_.get())) FallBackToMemory("cannot delete all keys from");
  unsaved_.clear();
  std::vector<std::string> removed;
  for (auto& [key, value] : values_) removed.push_back(key);
  values_.clear();
  if (deleteHook_)
    for (auto& key : removed) deleteHook_(key);
}

void PrefsStore::Save() {
  if (!db_ || !WriteUnsaved()) return;
  int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Busy means another connection is reading; the journal still holds every value safely.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY && log_) {
    log_->Write(Severity::Error, "PrefsStore: cannot fold the journal into '" + file_.string() +
                                     "': " + sqlite3_errmsg(db_.get()) + ". The values stay safe in the journal.");
  }
}

}  // namespace engine
