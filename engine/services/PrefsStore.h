#pragma once
// PrefsStore: the preferences store. Integer, float and text values by key, kept in one SQLite
// file (WAL journal), one row per key. Every set is committed before it returns, so it survives
// the process being killed right after. A key holds one kind; reading it as another kind gives
// the caller's default.
//
// Faults never reach the caller: if the file cannot be opened, or a later write fails (disk full,
// I/O error), the fault is written to the Log (Error) and the store carries on in memory only,
// with every value it knew. One store per file at a time (values are read from memory).
// Main thread only. Hooks run synchronously after the change, on the caller's thread.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;

using PrefValue = std::variant<int, float, std::string>;

class PrefsStore {
 public:
  using WriteHook = std::function<void(const std::string& key, const PrefValue& value)>;
  using DeleteHook = std::function<void(const std::string& key)>;

  // Opens or creates the file (and its parent folders). `log`, if given, must outlive the store.
  explicit PrefsStore(std::filesystem::path file, Log* log = nullptr);
  ~PrefsStore();
  PrefsStore(PrefsStore&&) noexcept;
  PrefsStore& operator=(PrefsStore&&) noexcept;
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, std::string def = "") const;

  // Each set replaces the key's value and kind.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Folds the journal into the main file. Sets are already durable without it.
  void Save();

  // Called after every set (also in memory mode).
  void SetWriteHook(WriteHook hook) { writeHook_ = std::move(hook); }
  // Called once per key actually removed, by DeleteKey and DeleteAll.
  void SetDeleteHook(DeleteHook hook) { deleteHook_ = std::move(hook); }

  // False once the store has fallen back to memory only.
  bool IsPersistent() const { return db_ != nullptr; }
  const std::filesystem::path& File() const { return file_; }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

  void Open();
  bool Configure();
  bool Prepare(const char* sql, Statement& out);
  bool LoadAll();
  bool WriteRow(const std::string& key, const PrefValue& value);
  bool Busy() const;
  void KeepForLater(const std::string& key);
  bool WriteUnsaved();
  bool Run(sqlite3_stmt* statement);
  void Store(const std::string& key, PrefValue value);
  void FallBackToMemory(const std::string& what, std::string reason = "");
  template <class T>
  const T* Find(const std::string& key) const;

  std::filesystem::path file_;
  Log* log_ = nullptr;
  // Declared before the statements: members die in reverse order, so statements finalize first.
  std::unique_ptr<sqlite3, DbCloser> db_;
  Statement upsert_, delete_, deleteAll_, selectAll_;
  // Every known value. Reads come from here, so a disk fault later loses nothing already known.
  std::map<std::string, PrefValue> values_;
  std::set<std::string> unsaved_;  // changes a busy file could not take yet
  WriteHook writeHook_;
  DeleteHook deleteHook_;
};

}  // namespace engine
