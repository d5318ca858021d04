/*
 * Sends each log line to stderr, then to a size-limited file, then to the registered listeners.
 * The file path keeps a running byte count and rotates before a line would exceed the limit.
 * Faults met while rotating bypass the file and go only to stderr and the listeners, so reporting
 * one cannot start another rotation.
 */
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

void Log::OpenFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  file_.close();
  path_ = file;
  // The minimum leaves WriteToFile room for the severity prefix, some text and the newline.
  maxBytes_ = std::max<std::uintmax_t>(maxBytes, kMinFileBytes);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Closing a stream that had no file open sets its fail bit, so the state is reset before the
  // stream is used again.
  file_.clear();
  // A FIFO or a device in the file's place would hold the open (and then every line) for a reader
  // that may never come: only a regular file, or none yet, is opened.
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    fileFault_ = "Log: log file '" + file.string() +
                 "' is not a regular file (a FIFO, a device or a folder); logging to the other outputs only.";
    // The file is closed at this point, so Write reaches only stderr and the sinks.
    Write(Severity::Error, fileFault_);
    return;
  }
  file_.open(file, std::ios::out | std::ios::app | std::ios::binary);
  if (!file_.is_open()) {
    fileFault_ = "Log: cannot open log file '" + file.string() +
                 "' for appending; check that the folder is writable. Logging to the other outputs only.";
    Write(Severity::Error, fileFault_);
    return;
  }
  fileFault_.clear();
  size_ = std::filesystem::file_size(file, ec);
  // On error file_size returns the largest possible value, which would force a rotation on the
  // next line.
  if (ec) size_ = 0;
  if (size_ >= maxBytes_) Rotate();
}

void Log::Write(Severity severity, std::string_view text) {
  ToStderr(text);
  if (file_.is_open()) WriteToFile(severity, text);
  Deliver(severity, text);
}

void Log::ToStderr(std::string_view text) {
  if (!stderrEnabled_) return;
  // stdio rather than std::cerr so the line reaches fd 2 at once, even if the process dies next.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void Log::WriteToFile(Severity severity, std::string_view text) {
  std::string line = std::string("[") + SeverityName(severity) + "] ";
  line.append(text);
  // The prefix counts towards the limit, and one byte is kept for the newline: with a limit of 256
  // the line is cut to 255.
  if (line.size() >= maxBytes_) line.resize(static_cast<std::size_t>(maxBytes_ - 1));
  line += '\n';
  // With a limit of 256 and 200 bytes written, a 56-byte line still fits and a 57-byte one rotates
  // first. An empty file is never rotated, since the cut above makes any line fit. If no file can
  // be reopened, the line is skipped here but still reaches the sinks.
  if (size_ > 0 && size_ + line.size() > maxBytes_ && !Rotate()) return;
  file_ << line;
  file_.flush();  // a crash must not swallow the lines that explain it
  size_ += line.size();
}

bool Log::Rotate() {
  file_.close();
  std::filesystem::path older = path_;
  older += ".1";
  std::error_code ec;
  std::filesystem::rename(path_, older, ec);  // replaces the older file
  const bool moved = !ec;
  file_.clear();
  // After a failed rename the full file is still at this path, so truncating is what empties it.
  file_.open(path_, std::ios::out | std::ios::binary | (moved ? std::ios::app : std::ios::trunc));
  size_ = 0;
  if (!moved && !rotationFailureReported_) {
    // Set before reporting, so a sink that logs in turn cannot trigger the same report again.
    rotationFailureReported_ = true;
    Report(Severity::Error, "Log: cannot move '" + path_.string() + "' to '" + older.string() + "' (" + ec.message() +
                                "); emptying it instead whenever it is full, so it stays bounded.");
  }
  if (!file_.is_open()) {
    Report(Severity::Error, "Log: cannot open log file '" + path_.string() +
                                "' again after it filled up. Logging to the other outputs only.");
    return false;
  }
  return true;
}

void Log::Report(Severity severity, const std::string& text) {
  ToStderr(text);
  Deliver(severity, text);
}

void Log::Deliver(Severity severity, std::string_view text) {
  if (sinks_.empty()) return;
  // Sinks may add or remove sinks while being called, which would invalidate iteration over the
  // member vector. The copy shares its entries, so a removal during delivery shows in the flag
  // checked below; a sink added meanwhile first gets the next line.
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
    // Marks the entry for any delivery whose snapshot still holds it. An unknown id changes
    // nothing.
    entry->removed = true;
    return true;
  });
}

LogCapture::LogCapture(Log& log)
    : log_(log), sinkId_(log.AddSink([this](Severity s, std::string_view text) { lines_.emplace_back(s, text); })) {}

// The sink captured this object's address, so it must leave the log before the lines are
// destroyed.
LogCapture::~LogCapture() { log_.RemoveSink(sinkId_); }

// Searches the text as sinks receive it, without the severity prefix.
bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [text](const auto& line) { return line.second.find(text) != std::string::npos; });
}

std::size_t LogCapture::Count(Severity severity) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [severity](const auto& line) { return line.first == severity; }));
}

}  // namespace engine
