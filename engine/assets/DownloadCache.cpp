#include "engine/assets/DownloadCache.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/assets/BundleReadAhead.h"
#include "engine/assets/ContentBundle.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/FileBytes.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntrySuffix = ".bundle";
// Temporary files share the address prefix so the sweep can find the ones a killed write left.
constexpr const char* kTempMarker = ".part-";

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "<prefix>v<digits>.bundle" -> the digits' value, or nothing for any other name.
std::optional<uint64_t> EntryVersion(std::string_view name, std::string_view prefix) {
  const std::string_view suffix = kEntrySuffix;
  if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (!AllDigits(digits) || digits.size() > 10) return std::nullopt;
  return std::stoull(std::string(digits));
}

// The bytes of a non-empty regular file, or nothing.
std::optional<std::string> ReadFile(const fs::path& entry) {
  std::error_code ec;
  if (!fs::is_regular_file(entry, ec)) return std::nullopt;
  std::optional<std::string> data = ReadFileBytes(entry);
  if (!data || data->empty()) return std::nullopt;
  return data;
}

}  // namespace

DownloadCache::DownloadCache(fs::path folder) : folder_(std::move(folder)) { RemoveLeftovers(); }

void DownloadCache::RemoveLeftovers() {
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find(kTempMarker) != std::string::npos) doomed.push_back(it->path());
  }
  for (const fs::path& path : doomed) fs::remove(path, ec);
}

std::optional<std::uintmax_t> DownloadCache::FreeBytes() const {
  if (freeSpace_) return freeSpace_();
  std::error_code ec;
  const fs::space_info space = fs::space(folder_, ec);
  if (ec) return std::nullopt;
  return space.available;
}

std::vector<fs::path> DownloadCache::EntriesOldestFirst() const {
  std::vector<std::pair<fs::file_time_type, fs::path>> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= std::string_view(kEntrySuffix).size() || !name.ends_with(kEntrySuffix)) continue;
    std::error_code timeEc;
    const fs::file_time_type written = fs::last_write_time(it->path(), timeEc);
    if (!timeEc) entries.emplace_back(written, it->path());
  }
  std::sort(entries.begin(), entries.end());
  std::vector<fs::path> out;
  for (auto& [time, path] : entries) out.push_back(std::move(path));
  return out;
}

bool DownloadCache::EvictOldest() {
  for (const fs::path& entry : EntriesOldestFirst()) {
    std::error_code ec;
    if (fs::remove(entry, ec)) return true;
  }
  return false;
}

bool DownloadCache::MakeRoom(std::uintmax_t bytes, const fs::path& keep) {
  std::optional<std::uintmax_t> free = FreeBytes();
  if (!free) return true;  // a disk that cannot say: the write itself tells
  if (*free >= bytes + kKeepFreeBytes) return true;
  std::vector<fs::path> evictable;
  std::uintmax_t reclaimable = 0;
  for (fs::path& entry : EntriesOldestFirst()) {
    if (entry == keep) continue;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(entry, ec);
    if (!ec) reclaimable += size;
    evictable.push_back(std::move(entry));
  }
  // Nothing is evicted for a write that would not fit even then.
  if (*free + reclaimable < bytes + kKeepFreeBytes) return false;
  for (const fs::path& entry : evictable) {
    std::error_code ec;
    fs::remove(entry, ec);
    free = FreeBytes();
    if (!free || *free >= bytes + kKeepFreeBytes) return true;
  }
  return false;
}

std::string DownloadCache::HashPrefix(const std::string& url) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a 64-bit offset basis
  for (unsigned char c : url) {
    hash ^= c;
    hash *= 1099511628211ull;  // FNV-1a 64-bit prime
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(hex) + "-v";
}

fs::path DownloadCache::EntryPath(const std::string& url, uint32_t version) const {
  return folder_ / (HashPrefix(url) + std::to_string(version) + kEntrySuffix);
}

bool DownloadCache::IsVersionCached(const std::string& url, uint32_t version) const { return Read(url, version).has_value(); }

std::optional<std::string> DownloadCache::Read(const std::string& url, uint32_t version) const {
  const fs::path entry = EntryPath(url, version);
  std::optional<std::string> data = ReadFile(entry);
  if (!data) return std::nullopt;
  // The start reads its first pack ahead: a cached copy of those very bytes is known to read.
  if (BundleReadAhead::HasRead(*data)) return data;
  try {
    ContentBundle::Read(*data, entry.string());
  } catch (const std::exception&) {
    return std::nullopt;  // not a pack any more: as good as missing
  }
  return data;
}

bool DownloadCache::HasEntryFile(const std::string& url, uint32_t version) const {
  std::error_code ec;
  // A place that cannot even be looked at counts as taken: Remove must not claim a success it cannot see.
  return fs::symlink_status(EntryPath(url, version), ec).type() != fs::file_type::not_found;
}

bool DownloadCache::Write(const std::string& url, uint32_t version, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return false;
  const fs::path entry = EntryPath(url, version);
  // The entry being replaced frees its own bytes only after the rename, so it is not counted on.
  if (!MakeRoom(bytes.size(), entry)) return false;
  AtomicFile::Options options;
  // Named by the address's prefix so RemoveOtherVersions finds what a killed write left.
  options.tempName = HashPrefix(url) + std::to_string(version) + kTempMarker;
  options.beforeRename = beforeRename_;
  return AtomicFile::Write(entry, bytes, options).empty();
}

bool DownloadCache::Remove(const std::string& url, uint32_t version) {
  std::error_code ec;
  fs::remove(EntryPath(url, version), ec);
  return !HasEntryFile(url, version);
}

void DownloadCache::RemoveOtherVersions(const std::string& url, uint32_t keepVersion) {
  const std::string prefix = HashPrefix(url);
  std::error_code ec;
  std::vector<fs::path> doomed;
  // Stepped with error codes: a folder that vanished or went unreadable is just nothing to sweep.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::optional<uint64_t> version = EntryVersion(name, prefix);
    const bool otherVersion = version && *version != keepVersion;
    const bool leftoverTemp = !version && name.find(kTempMarker, prefix.size()) != std::string::npos;
    if (otherVersion || leftoverTemp) doomed.push_back(it->path());
  }
  for (const fs::path& path : doomed) fs::remove(path, ec);
}

}  // namespace engine
