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
// No call throws; failures are reported by the result. Not safe for concurrent use of one folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DownloadCache {
 public:
  // The folder need not exist yet; Write creates it.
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

  // Test hook: runs after the temporary file is synced, just before the rename.
  void SetBeforeRenameHook(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 private:
  static std::string HashPrefix(const std::string& url);

  std::filesystem::path folder_;
  std::function<void()> beforeRename_;
};

}  // namespace engine
