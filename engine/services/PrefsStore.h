#pragma once
// PrefsStore: the preferences store. Integer, float and text values by key, kept in one SQLite
// file (WAL journal, one row per key, layout version 1 in `PRAGMA user_version`). A key holds one
// kind; reading it as another kind gives the caller's default. The file is read once, when the
// store opens; reads come from memory.
//
// Durability: every set and delete is committed to the file before it returns, so it survives the
// process being killed right after, unless the file cannot take it at that moment (another program
// holds it, the disk is full). Then the change is kept in memory, reads see it, and it is retried
// by Poll (the runtime calls it once a frame; at most once a retry interval) and by Save; no call
// waits on a busy file longer than the busy timeout. Save (the app calls it on pause and quit)
// writes whatever the file still cannot take to the side file `<file>.unsaved`
// (docs/prefs-side-file.md; temporary file, fsync, rename), which the next store on that file
// merges before anything reads, and which is deleted as soon as the file holds its changes.
//
// Faults never reach the caller. A damaged file (SQLite finds it corrupt or not a database, when
// opening with `PRAGMA quick_check` or on any later statement), or a folder in its place, is moved
// aside with its journals as `<file>.corrupt-<UTC time>` (e.g. `prefs.sqlite.corrupt-20261224T023000Z`,
// never replacing an earlier one) and the store goes on with a fresh file holding every value it
// knew. A file from a newer layout is refused and left untouched, so an older build never
// destroys a newer build's progress. A file that cannot be opened (permissions, space, a newer
// layout, another program holding it while the store opens) leaves the store in memory only for
// its life: it never writes changes made from defaults over values it could not read. Each fault
// is said once in the Log and on the notice stream (standard error in the app), with a hint that
// fits its cause; AllChangesKept says whether anything would be lost.
//
// One store per file at a time. Main thread only. Hooks run synchronously after the change, on
// the caller's thread. A moved-from store may only be destroyed or assigned to.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class Log;

using PrefValue = std::variant<std::int64_t, float, std::string>;

struct PrefsOptions {
  Log* log = nullptr;               // every fault and recovery; must outlive the store
  std::ostream* notices = nullptr;  // one line per fault a person must know of
  std::chrono::milliseconds openTimeout{2000};    // wait for a busy file while opening
  std::chrono::milliseconds busyTimeout{50};      // the longest one write waits for a busy file
  std::chrono::milliseconds retryInterval{1000};  // between retries of changes a file refused
  // Names the aside files; default the system clock.
  std::function<std::chrono::system_clock::time_point()> now;
};

class PrefsStore {
 public:
  using WriteHook = std::function<void(const std::string& key, const PrefValue& value)>;
  using DeleteHook = std::function<void(const std::string& key)>;

  // Opens or creates the file (and its parent folders), recovering from the faults above.
  explicit PrefsStore(std::filesystem::path file, Log* log = nullptr);
  PrefsStore(std::filesystem::path file, PrefsOptions options);
  // Saves as Save does, then closes the file.
  ~PrefsStore();
  PrefsStore(PrefsStore&&) noexcept;
  PrefsStore& operator=(PrefsStore&&) noexcept;
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Integers are 64-bit in memory and in the file. GetInt reads one as 32 bits: a value beyond that
  // range reads as the nearest it can hold, with an error line; GetInt64 reads every integer whole.
  int GetInt(const std::string& key, int def = 0) const;
  std::int64_t GetInt64(const std::string& key, std::int64_t def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, std::string def = "") const;

  // Each set replaces the key's value and kind.
  void SetInt(const std::string& key, int value);
  void SetInt64(const std::string& key, std::int64_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Retries the changes the file refused, once the retry interval has passed since the last try.
  void Poll();
  // Writes what is waiting (one bounded try), else to the side file; folds the journal into the
  // main file. Returns AllChangesKept().
  bool Save();
  // False when some change is neither in the file nor in the side file: the store runs in memory
  // only and something changed, or a busy file holds changes Save has not put in a side file yet.
  bool AllChangesKept() const;

  // Called when a write fails for space (the file's or the side file's): true when it freed some,
  // and the write is tried again at once. The runtime hands it the download cache's eviction, so
  // progress wins over cached packs on a full disk. The side file also has room of its own set
  // aside when the store opens (`<file>.reserve`, 64 KiB), given up before anything else.
  void SetMakeRoom(std::function<bool()> makeRoom);

  // Called after every set (also in memory mode).
  void SetWriteHook(WriteHook hook);
  // Called once per key actually removed, by DeleteKey and DeleteAll.
  void SetDeleteHook(DeleteHook hook);

  // False once the store runs in memory only.
  bool IsPersistent() const;
  const std::filesystem::path& File() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
