#pragma once
// Log: the debug log. Each line goes, as given, to standard error (unless turned off), to an
// optional file with a "[SEVERITY] " prefix, and to every listener (sink) in the order they joined.
// Main thread only, like the rest of the engine. Writing never throws and never fails the caller:
// a file that cannot be opened is reported on the log itself and the other outputs keep working.
#include <cstddef>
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

  // Appends to the file from now on (parent folders are created). Replaces a file opened before.
  void OpenFile(const std::filesystem::path& file);
  bool HasFile() const { return file_.is_open(); }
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
  std::ofstream file_;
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
