#pragma once
// DownloadCache: downloaded content bundles kept in one folder, keyed by address and version.
//
// An entry's file name is derived from a 64-bit FNV-1a hash of the address, never from its text,
// so no address can reach outside the folder: "<16 hex digits>-v<version>.bundle". All versions of
// one address share the hash prefix, which is how RemoveOtherVersions finds them without an index.
//
// Writes are atomic (engine/base/AtomicFile): the bytes go to a unique temporary file in the same
// folder, are synced to disk, then renamed over the entry. A process killed mid-write leaves the
// previous entry (or none) intact; its temporary file never counts as an entry and is swept by
// RemoveOtherVersions.
//
// An entry counts as cached only while it reads as a content bundle (ContentBundle::Read accepts
// it, with the kinds registered at the time of asking): a damaged, truncated or outdated file is as
// good as missing, so the caller fetches the pack anew instead of failing on it for ever. Remove
// says whether the entry is really gone, so a caller can tell a folder that refuses changes.
//
// Room: the cache gives way to what matters more on the same disk (the player's progress). Before a
// write it makes sure kKeepFreeBytes stay free after it, evicting its oldest entries (by the time
// they were written) to get there, and refuses the write when even that is not enough; the caller
// plays the pack from memory and fetches it again next time. EvictOldest lets the preferences
// store ask for room when its own write fails for space.
//
// A temporary file a killed write left behind is removed when the cache is next created.
//
// No call throws; failures are reported by the result. Not safe for concurrent use of one folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DownloadCache {
 public:
  // Space left free on the cache's disk after any write of it.
  static constexpr std::uintmax_t kKeepFreeBytes = std::uintmax_t{2} << 20;

  // The folder need not exist yet; Write creates it. Removes the temporary files of killed writes.
  explicit DownloadCache(std::filesystem::path folder);

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path EntryPath(const std::string& url, uint32_t version) const;

  // True when the entry exists and reads as a content bundle.
  bool IsVersionCached(const std::string& url, uint32_t version) const;
  // The entry's bytes when it counts as cached (above), else nothing.
  std::optional<std::string> Read(const std::string& url, uint32_t version) const;
  // Replaces the entry atomically. False (and no temporary file left) when any step failed.
  bool Write(const std::string& url, uint32_t version, std::string_view bytes);

  // True when no entry is left afterwards (also when there was none); false when the entry could
  // not be removed (a folder that refuses changes, a non-empty folder in the entry's place).
  bool Remove(const std::string& url, uint32_t version);
  // Whether anything at all (a file, a folder) stands at the entry's place, readable or not.
  bool HasEntryFile(const std::string& url, uint32_t version) const;
  // Drops every other version of `url` and any temporary file a killed write of it left behind.
  // The content layer calls it after a new version was written.
  void RemoveOtherVersions(const std::string& url, uint32_t keepVersion);
  // Removes the entry written longest ago; false when there was none to remove.
  bool EvictOldest();
  // Removes every temporary file a killed write left in the folder.
  void RemoveLeftovers();

  // Test hook: the free bytes of the cache's disk, in place of asking the file system.
  void SetFreeSpaceProbe(std::function<std::optional<std::uintmax_t>()> probe) { freeSpace_ = std::move(probe); }

  // Test hook: runs after the temporary file is synced, just before the rename.
  void SetBeforeRenameHook(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 private:
  static std::string HashPrefix(const std::string& url);
  std::optional<std::uintmax_t> FreeBytes() const;
  // Evicts oldest entries (never `keep`) until `bytes` fit with kKeepFreeBytes to spare; false when they cannot.
  bool MakeRoom(std::uintmax_t bytes, const std::filesystem::path& keep);
  std::vector<std::filesystem::path> EntriesOldestFirst() const;

  std::filesystem::path folder_;
  std::function<void()> beforeRename_;
  std::function<std::optional<std::uintmax_t>()> freeSpace_;
};

}  // namespace engine
