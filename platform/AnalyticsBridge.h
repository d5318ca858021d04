#pragma once
// AnalyticsBridge: the native analytics bridge of this machine, the platform-side service that
// receives each event of the SDK's Bigquery endpoint as JSON text. AddEvent appends the text as one
// line to "bridge.jsonl" in the data folder, at once and in one write, so the file holds every
// event handed over, in order, even if the process is killed right afterwards; and it reports
// {"k":"bridge","j":{…}} to the journal of the current phone (none: no line).
//
// The file is opened when the bridge is made and closed when it ends; a folder or file that cannot
// be written makes AddEvent answer what failed instead, so the caller can say so. Main thread only.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class AnalyticsBridge {
 public:
  static constexpr const char* kFileName = "bridge.jsonl";

  explicit AnalyticsBridge(const std::filesystem::path& dataDir);
  ~AnalyticsBridge();
  AnalyticsBridge(const AnalyticsBridge&) = delete;
  AnalyticsBridge& operator=(const AnalyticsBridge&) = delete;

  // "" when the event was appended; otherwise what failed (the journal line is written either way).
  std::string AddEvent(std::string_view json);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  std::string openError_;
};

}  // namespace platform
