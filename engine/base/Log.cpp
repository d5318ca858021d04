#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace engine {

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::Debug: return "DEBUG";
    case Severity::Info: return "INFO";
    case Severity::Warning: return "WARNING";
    case Severity::Error: return "ERROR";
    case Severity::Fatal: return "FATAL";
  }
  return "UNKNOWN";
}

void Log::OpenFile(const std::filesystem::path& file) {
  file_.close();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  file_.clear();
  file_.open(file, std::ios::out | std::ios::app | std::ios::binary);
  if (!file_.is_open()) {
    Write(Severity::Error, "Log: cannot open log file '" + file.string() +
                               "' for appending; check that the folder is writable. Logging to the other outputs only.");
  }
}

void Log::Write(Severity severity, std::string_view text) {
  if (stderrEnabled_) {
    // stdio rather than std::cerr so the line reaches fd 2 at once, even if the process dies next.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  if (file_.is_open()) {
    file_ << '[' << SeverityName(severity) << "] " << text << '\n';
    file_.flush();  // a crash must not swallow the lines that explain it
  }
  if (sinks_.empty()) return;
  auto snapshot = sinks_;
  for (auto& entry : snapshot)
    if (!entry->removed) entry->sink(severity, text);
}

int Log::AddSink(Sink sink) {
  int id = nextSinkId_++;
  sinks_.push_back(std::make_shared<SinkEntry>(SinkEntry{id, std::move(sink)}));
  return id;
}

void Log::RemoveSink(int id) {
  std::erase_if(sinks_, [id](const auto& entry) {
    if (entry->id != id) return false;
    entry->removed = true;
    return true;
  });
}

LogCapture::LogCapture(Log& log)
    : log_(log), sinkId_(log.AddSink([this](Severity s, std::string_view text) { lines_.emplace_back(s, text); })) {}

LogCapture::~LogCapture() { log_.RemoveSink(sinkId_); }

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [text](const auto& line) { return line.second.find(text) != std::string::npos; });
}

std::size_t LogCapture::Count(Severity severity) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [severity](const auto& line) { return line.first == severity; }));
}

}  // namespace engine
