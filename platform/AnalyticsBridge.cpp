/*
 * Appends each event to a size-limited file and mirrors it to the journal. The constructor opens
 * the file and takes its present size; AddEvent keeps that count going and calls Rotate before a
 * line that would not fit. A failed open does not throw: the reason stays in openError_ and later
 * AddEvent calls answer it, since nothing tries to open the file again.
 */
#include "platform/AnalyticsBridge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/base/FileBytes.h"
#include "platform/Phone.h"

namespace platform {

AnalyticsBridge::AnalyticsBridge(const std::filesystem::path& dataDir, std::uintmax_t maxFileBytes)
    : file_(dataDir / kFileName), maxFileBytes_(maxFileBytes) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  // O_NONBLOCK: a FIFO in the file's place fails at once (no reader) or is refused below, instead
  // of holding the start until something reads it.
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd_ < 0) {
    openError_ = "cannot open '" + file_.string() + "': " + std::strerror(errno);
    return;
  }
  if (std::string why = engine::NotARegularFile(fd_); !why.empty()) {
    ::close(fd_);
    fd_ = -1;
    openError_ = "cannot open '" + file_.string() + "': " + why;
    return;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  struct stat st {};
  // Counting starts from what earlier runs left in the file, so the limit holds across restarts.
  if (::fstat(fd_, &st) == 0) size_ = static_cast<std::uintmax_t>(st.st_size);
}

std::string AnalyticsBridge::Rotate() {
  ::close(fd_);
  std::filesystem::path older = file_;
  older += ".1";
  std::error_code ec;
  std::filesystem::rename(file_, older, ec);  // replaces the older file
  // After a failed rename the path still names the full file, so O_TRUNC is needed to make the
  // size of 0 below true.
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (ec ? O_TRUNC : 0), 0644);
  size_ = 0;
  if (fd_ < 0) {
    openError_ = "cannot open '" + file_.string() + "' again after it filled up: " + std::strerror(errno);
    return openError_;
  }
  return "";
}

AnalyticsBridge::~AnalyticsBridge() {
  if (fd_ >= 0) ::close(fd_);
}

std::string AnalyticsBridge::AddEvent(std::string_view json) {
  if (Phone::HasCurrent()) {
    // Text that does not parse is journalled as a plain string instead of throwing; the file gets
    // the text as it came.
    nlohmann::ordered_json event = nlohmann::ordered_json::parse(json, nullptr, /*allow_exceptions=*/false);
    Phone::Current().journal.Note("bridge", Journal::Line{{"j", event.is_discarded() ? Journal::Line(json) : event}});
  }
  if (fd_ < 0) return openError_;
  // One write of the whole line: O_APPEND puts it at the end in one piece.
  std::string line(json);
  line += '\n';
  // With a limit of 1000 and 950 bytes held, a line of 50 bytes, newline included, still fits; 51
  // rotates.
  if (size_ > 0 && size_ + line.size() > maxFileBytes_)
    if (std::string fault = Rotate(); !fault.empty()) return fault;
  std::size_t done = 0;
  while (done < line.size()) {
    // The loop finishes a short write and retries an interrupted one. A result of 0 sets no errno,
    // so EIO is reported for it.
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "cannot append to '" + file_.string() + "': " + std::strerror(n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
    size_ += static_cast<std::size_t>(n);
  }
  return "";
}

}  // namespace platform
