#pragma once
// Log: the debug log. Each line goes, as given, to standard error (unless turned off), to an
// optional file with a "[SEVERITY] " prefix, and to every listener (sink) in the order they joined.
// Main thread only, like the rest of the engine. Writing never throws and never fails the caller:
// a file that cannot be opened is reported on the log itself and the other outputs keep working.
//
// The file stays bounded: before a line would take it past its size limit (1 MiB unless told), it
// is renamed to "<file>.1", replacing the older one, and a fresh file is begun; so at most two
// files of at most the limit each are on disk. A line longer than the limit is cut to fit. If the
// rename fails the file is emptied instead, and that is said once on the other outputs.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class Severity { Debug, Info, Warning, Error, Fatal };

// "DEBUG", "INFO", "WARNING", "ERROR", "FATAL".
const char* SeverityName(Severity severity);

class Log {
 public:
  using Sink = std::function<void(Severity, std::string_view)>;

  Log() = default;
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  static constexpr std::uintmax_t kDefaultMaxFileBytes = 1 << 20;
  static constexpr std::uintmax_t kMinFileBytes = 256;  // a smaller limit is raised to this

  // Appends to the file from now on (parent folders are created). Replaces a file opened before.
  // A file already at its limit is rotated at once.
  void OpenFile(const std::filesystem::path& file, std::uintmax_t maxBytes = kDefaultMaxFileBytes);
  bool HasFile() const { return file_.is_open(); }
  // Why the last OpenFile left no file open; empty when it opened one.
  const std::string& FileFault() const { return fileFault_; }
  void SetStderrEnabled(bool enabled) { stderrEnabled_ = enabled; }

  // One line; embedded newlines are kept as they are. Sinks receive the text without prefix.
  void Write(Severity severity, std::string_view text);

  // Returns an id for RemoveSink. A removed sink is never called again, not even for a line being
  // delivered at that moment (its owner may be gone).
  int AddSink(Sink sink);
  void RemoveSink(int id);

  // True when a message of this severity should be written under the given minimum.
  static bool Passes(Severity message, Severity minimum) { return message >= minimum; }

 private:
  void WriteToFile(Severity severity, std::string_view text);
  // Moves the file to "<file>.1" and begins a new one; false (and the file closed) when it cannot.
  bool Rotate();
  // Reports on stderr and the sinks only, so a report about the file never recurses into it.
  void Report(Severity severity, const std::string& text);
  void ToStderr(std::string_view text);
  void Deliver(Severity severity, std::string_view text);  // to the sinks

  std::ofstream file_;
  std::filesystem::path path_;
  std::uintmax_t maxBytes_ = kDefaultMaxFileBytes;
  std::uintmax_t size_ = 0;
  bool rotationFailureReported_ = false;
  std::string fileFault_;
  bool stderrEnabled_ = true;
  int nextSinkId_ = 1;
  // Shared so that a line in delivery keeps its sinks alive even if one of them removes another.
  struct SinkEntry {
    int id;
    Sink sink;
    bool removed = false;
  };
  std::vector<std::shared_ptr<SinkEntry>> sinks_;
};

// Records every line written to a log while it is alive (tests). The log must outlive it.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::pair<Severity, std::string>>& Lines() const { return lines_; }
  // True when some recorded line contains the text.
  bool Contains(std::string_view text) const;
  std::size_t Count(Severity severity) const;

 private:
  Log& log_;
  std::vector<std::pair<Severity, std::string>> lines_;  // before sinkId_: it must exist when the sink joins
  int sinkId_;
};

}  // namespace engine
