#pragma once
// DownloadCache: downloaded content bundles kept in one folder, keyed by address and version.
//
// An entry's file name is derived from a 64-bit FNV-1a hash of the address, never from its text,
// so no address can reach outside the folder: "<16 hex digits>-v<version>.bundle". All versions of
// one address share the hash prefix, which is how RemoveOtherVersions finds them without an index.
//
// Writes are atomic: the bytes go to a unique temporary file in the same folder, are synced to
// disk, then renamed over the entry. A process killed mid-write leaves the previous entry (or none)
// intact; its temporary file never counts as an entry and is swept by RemoveOtherVersions.
// Whether an entry still parses as a bundle is for the caller to judge; Remove drops a bad one.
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

  // True when the entry exists and is not empty.
  bool IsVersionCached(const std::string& url, uint32_t version) const;
  // The entry's bytes, or nothing when it is missing, empty or unreadable.
  std::optional<std::string> Read(const std::string& url, uint32_t version) const;
  // Replaces the entry atomically. False (and no temporary file left) when any step failed.
  bool Write(const std::string& url, uint32_t version, std::string_view bytes);

  void Remove(const std::string& url, uint32_t version);
  // Drops every other version of `url` and any temporary file a killed write of it left behind.
  // The content layer calls it after a new version was written.
  void RemoveOtherVersions(const std::string& url, uint32_t keepVersion);

  // Test hook: runs after the temporary file is synced, just before the rename.
  void SetBeforeRenameHook(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 private:
  static std::string HashPrefix(const std::string& url);
  bool WriteTemp(const std::filesystem::path& temp, int fd, std::string_view bytes) const;
  void SyncFolder() const;

  std::filesystem::path folder_;
  std::function<void()> beforeRename_;
};

}  // namespace engine
