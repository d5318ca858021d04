#pragma once
// AnalyticsBridge: the native analytics bridge of this machine, the platform-side service that
// receives each event of the SDK's Bigquery endpoint as JSON text. AddEvent appends the text as one
// line to "bridge.jsonl" in the data folder, at once and in one write, so the file holds every
// event handed over, in order, even if the process is killed right afterwards; and it reports
// {"k":"bridge","j":{…}} to the journal of the current phone (none: no line).
//
// The file is opened when the bridge is made and closed when it ends; a folder or file that cannot
// be written makes AddEvent answer what failed instead, so the caller can say so. Main thread only.
//
// The file stays bounded as the debug log does: before a line would take it past its limit (1 MiB
// unless told), it is renamed to "bridge.jsonl.1", replacing the older one, and a fresh file is
// begun, so at most two files of about the limit each are on disk (a single line longer than the
// limit still goes whole, alone in its file). If the rename fails the file is emptied instead.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class AnalyticsBridge {
 public:
  static constexpr const char* kFileName = "bridge.jsonl";

  static constexpr std::uintmax_t kDefaultMaxFileBytes = 1 << 20;

  explicit AnalyticsBridge(const std::filesystem::path& dataDir, std::uintmax_t maxFileBytes = kDefaultMaxFileBytes);
  ~AnalyticsBridge();
  AnalyticsBridge(const AnalyticsBridge&) = delete;
  AnalyticsBridge& operator=(const AnalyticsBridge&) = delete;

  // "" when the event was appended; otherwise what failed (the journal line is written either way).
  std::string AddEvent(std::string_view json);

  const std::filesystem::path& file() const { return file_; }

 private:
  // Moves the full file aside and opens a fresh one; "" or what failed.
  std::string Rotate();

  std::filesystem::path file_;
  std::uintmax_t maxFileBytes_;
  std::uintmax_t size_ = 0;
  int fd_ = -1;
  std::string openError_;
};

}  // namespace platform
