#include "sdk/queue/EventQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/base/FieldReader.h"
#include "sdk/analytics/SdkLog.h"
#include "engine/base/FileBytes.h"
#include "engine/runtime/Facades.h"
#include "engine/base/AtomicFile.h"

namespace Tandem {

namespace {

namespace fs = std::filesystem;

// The journal line of a queued event: "+" and its text, then the newline.
std::uintmax_t LineBytes(const std::string& event) { return event.size() + 2; }

// An event's text goes into a request body unchanged: one that is no JSON object would spoil its batch.
bool IsEventText(std::string_view text) { return !text.empty() && text.front() == '{' && nlohmann::json::accept(text); }

// "N" from 1 to kMaxBatchEvents, written as the queue writes it (no sign, no leading zero).
std::optional<std::size_t> BatchCount(std::string_view digits) {
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || n > EventQueue::kMaxBatchEvents) return std::nullopt;
  return n;
}

std::string Failure(const std::string& what, const fs::path& file, int error) {
  return what + " '" + file.string() + "': " + std::strerror(error);
}

}  // namespace

// ---- reading ----

std::optional<EventQueue::Contents> EventQueue::Parse(std::string_view bytes, const std::string& origin, std::string* why) {
  EventQueue queue;
  if (!queue.Replay(bytes, origin, why)) return std::nullopt;
  Contents contents;
  contents.sending = queue.sending_.size();
  contents.events = queue.Events();
  contents.skipped = queue.skipped_;
  contents.version = bytes.starts_with("{") ? kPreviousVersion : kVersion;
  return contents;
}

bool EventQueue::Replay(std::string_view bytes, const std::string& origin, std::string* why) {
  const bool ok = bytes.starts_with("{") ? ReplayVersion1(bytes, origin, why) : ReplayJournal(bytes);
  if (!ok) {
    if (why && why->empty()) *why = origin + ": the first line is not '" + kHeader + "'";
    waiting_.clear();
    sending_.clear();
    return false;
  }
  // A line that could not be read stood for an event: it kept its place while the later lines
  // were applied, so a batch taken after it holds the same events it held when it was written.
  std::erase(waiting_, std::string());
  std::erase(sending_, std::string());
  liveBytes_ = 0;
  for (const auto& e : waiting_) liveBytes_ += LineBytes(e);
  for (const auto& e : sending_) liveBytes_ += LineBytes(e);
  return true;
}

bool EventQueue::ReplayJournal(std::string_view bytes) {
  const std::size_t headerEnd = bytes.find('\n');
  if (headerEnd == std::string_view::npos || bytes.substr(0, headerEnd) != kHeader) return false;
  std::size_t at = headerEnd + 1;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) {
      ++skipped_;  // the last append was cut short: it never completed, so nothing relied on it
      break;
    }
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    const char kind = line.empty() ? '\0' : line.front();
    const std::string_view rest = line.empty() ? line : line.substr(1);
    if (kind == '+') {
      if (IsEventText(rest)) {
        Push(std::string(rest));
      } else {
        Push(std::string());  // a hole, so the batches after it stay aligned
        ++skipped_;
      }
    } else if (kind == '>' && sending_.empty() && !waiting_.empty() && BatchCount(rest)) {
      Take(std::min(*BatchCount(rest), waiting_.size()));
    } else if (line == "=" && !sending_.empty()) {
      Forget();
    } else if (line == "<" && !sending_.empty()) {
      for (auto& event : sending_) waiting_.push_back(std::move(event));
      sending_.clear();
    } else if (line == "^" && !sending_.empty()) {
      waiting_.insert(waiting_.begin(), std::make_move_iterator(sending_.begin()), std::make_move_iterator(sending_.end()));
      sending_.clear();
    } else {
      ++skipped_;
    }
  }
  return true;
}

// The layout before the journal: {"version":1,"sending":N,"events":[text…]}, written whole.
bool EventQueue::ReplayVersion1(std::string_view bytes, const std::string& origin, std::string* why) {
  try {
    nlohmann::json root = engine::ParseStrictJson(std::string(bytes), origin);
    engine::FieldReader file(root, origin);
    const long long version = file.Int("version", 1, 1'000'000);
    if (version != kPreviousVersion)
      file.Fail("version", "is " + std::to_string(version) + "; this build reads version " +
                               std::to_string(kPreviousVersion) + " or its own journal");
    std::size_t listed = 0;
    file.List("events", [&](const nlohmann::json& event, const std::string&) {
      ++listed;
      if (event.is_string() && IsEventText(event.get_ref<const std::string&>())) {
        Push(event.get<std::string>());
      } else {
        ++skipped_;
      }
    });
    file.Int("sending", 0, static_cast<long long>(listed));
    file.Finish();
    return true;
  } catch (const engine::FieldError& e) {
    if (why) *why = e.what();
    return false;
  }
}

void EventQueue::Load(const fs::path& file) {
  *this = EventQueue();
  engine::AtomicFile::RemoveLeftovers(file);
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    file_ = file;
    SdkLog(LogLevel::DEBUG, "LoadEventLog: " + file.string() + ": " + (ec ? ec.message() : std::strerror(ENOENT)));
    return;
  }
  const std::optional<std::string> text = engine::ReadFileBytes(file);
  file_ = file;
  if (!text) {
    SdkLog(LogLevel::FATAL, "LoadEventLog: cannot read " + file.string() + ": " + std::strerror(errno));
    MoveAside("it cannot be read");
    return;
  }
  std::string why;
  // Replayed with no file set, so nothing is appended while the file is read.
  file_.clear();
  const bool read = Replay(*text, file.string(), &why);
  file_ = file;
  if (!read) {
    SdkLog(LogLevel::ERROR, "LoadEventLog: " + why);
    MoveAside("it holds no event queue");
    return;
  }
  const bool previousVersion = text->starts_with("{");
  if (skipped_ > 0)
    SdkLog(LogLevel::ERROR, "LoadEventLog: " + file.string() + ": " + std::to_string(skipped_) +
                                (previousVersion ? " elements" : " lines") +
                                " could not be read and were skipped; every other event is kept");
  if (dropped_ > 0)
    SdkLog(LogLevel::ERROR, "LoadEventLog: " + file.string() + " held more than " + std::to_string(kMaxEvents) +
                                " events; the oldest " + std::to_string(dropped_) + " were dropped");
  // The batch that was in flight when the app stopped goes out again, behind the waiting events.
  const bool wasSending = !sending_.empty();
  for (auto& event : sending_) waiting_.push_back(std::move(event));
  sending_.clear();
  journalBytes_ = text->size();
  if (previousVersion || skipped_ > 0 || journalBytes_ > 2 * liveBytes_ + kCompactSlackBytes) {
    if (!Rewrite()) return;
  } else if (wasSending) {
    Append("<");
  }
}

// The file is evidence of events that were not delivered: it goes aside for a person to look at,
// never silently overwritten by the next save.
void EventQueue::MoveAside(const std::string& why) {
  const fs::path file = file_;
  *this = EventQueue();
  const std::string stem = file.string() + ".unreadable-" + std::to_string(engine::DateTime::UnixSeconds());
  fs::path aside = stem;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec); ++n) aside = stem + "-" + std::to_string(n);
  fs::rename(file, aside, ec);
  if (ec) {
    SdkLog(LogLevel::FATAL, "LoadEventLog: " + file.string() + " (" + why + ") cannot be moved aside: " + ec.message() +
                                "; the queue starts empty and its next save replaces the file");
    file_ = file;
    needsRewrite_ = true;
    return;
  }
  file_ = file;
  SdkLog(LogLevel::ERROR, "LoadEventLog: " + file.string() + " was not used because " + why + "; it is kept as " +
                              aside.string() + " and the queue starts empty");
}

// ---- writing ----

void EventQueue::Append(std::string_view line) {
  if (file_.empty() || needsRewrite_) return;
  const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    // No file yet (or it was taken away): the whole queue, this change included, goes in one.
    if (errno == ENOENT) {
      Rewrite();
    } else {
      NoteWriteFault(Failure("cannot open", file_, errno));
    }
    return;
  }
  // One write of the whole line, which O_APPEND puts at the end in one piece.
  std::string bytes;
  bytes.reserve(line.size() + 1);
  bytes.append(line);
  bytes += '\n';
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      bytesWritten_ += done;
      NoteWriteFault(Failure("cannot append to", file_, error));
      return;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  journalBytes_ += done;
  bytesWritten_ += done;
  if (journalBytes_ > 2 * liveBytes_ + kCompactSlackBytes) Rewrite();
}

// The journal of the queue as it stands: the batch in flight first, then the waiting events, then
// the line that takes the batch, so reading it back gives this very state.
bool EventQueue::Rewrite() {
  std::string bytes = std::string(kHeader) + "\n";
  bytes.reserve(bytes.size() + liveBytes_ + 8);
  for (const auto& event : sending_) bytes.append("+").append(event).append("\n");
  for (const auto& event : waiting_) bytes.append("+").append(event).append("\n");
  if (!sending_.empty()) bytes.append(">").append(std::to_string(sending_.size())).append("\n");
  const std::string fault = engine::AtomicFile::Write(file_, bytes);
  if (!fault.empty()) {
    NoteWriteFault(fault);
    return false;
  }
  bytesWritten_ += bytes.size();
  journalBytes_ = bytes.size();
  needsRewrite_ = writeFailing_ = false;
  return true;
}

void EventQueue::NoteWriteFault(const std::string& fault) {
  needsRewrite_ = true;
  if (!writeFailing_) SdkLog(LogLevel::FATAL, "SaveEventLog: " + fault + "; the queue is kept in memory and written again");
  writeFailing_ = true;
}

void EventQueue::Save() {
  if (needsRewrite_ && !file_.empty()) Rewrite();
}

void EventQueue::Sync() {
  Save();
  if (needsRewrite_ || file_.empty()) return;
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;  // nothing was ever written: nothing to flush
  if (::fdatasync(fd) != 0) NoteWriteFault(Failure("cannot sync", file_, errno));
  ::close(fd);
}

// ---- the queue ----

void EventQueue::Push(std::string event) {
  liveBytes_ += LineBytes(event);
  waiting_.push_back(std::move(event));
  if (Size() <= kMaxEvents) return;
  // The batch in flight is never what is dropped: its answer decides its fate.
  liveBytes_ -= LineBytes(waiting_.front());
  waiting_.pop_front();
  if (file_.empty()) {
    ++dropped_;
    return;
  }
  if (!dropping_)
    SdkLog(LogLevel::ERROR, "EventQueue: " + std::to_string(kMaxEvents) +
                                " events wait for the collector; the oldest waiting ones are dropped until it takes them");
  dropping_ = true;
}

void EventQueue::Take(std::size_t count) {
  for (std::size_t i = 0; i < count && !waiting_.empty(); ++i) {
    sending_.push_back(std::move(waiting_.front()));
    waiting_.pop_front();
  }
}

void EventQueue::Forget() {
  for (const auto& event : sending_) liveBytes_ -= LineBytes(event);
  sending_.clear();
  if (Size() < kMaxEvents) dropping_ = false;
}

void EventQueue::Enqueue(std::string event) {
  std::string line = "+" + event;
  Push(std::move(event));
  Append(line);
}

const std::vector<std::string>& EventQueue::TakeBatch(std::size_t maxEvents) {
  if (!sending_.empty()) return sending_;
  const std::size_t frame = std::string(R"({"eventList":[]})").size();
  std::size_t bytes = frame;
  std::size_t count = 0;
  for (const auto& event : waiting_) {
    if (count >= std::min(maxEvents, kMaxBatchEvents)) break;
    const std::size_t add = event.size() + (count == 0 ? 0 : 1);
    if (count > 0 && bytes + add > kMaxBatchBytes) break;
    bytes += add;
    ++count;
  }
  if (count == 0) return sending_;
  Take(count);
  Append(">" + std::to_string(count));
  return sending_;
}

std::string EventQueue::BatchBody() const {
  std::string body = R"({"eventList":[)";
  for (std::size_t i = 0; i < sending_.size(); ++i) {
    if (i > 0) body += ',';
    body += sending_[i];
  }
  return body + "]}";
}

void EventQueue::Delivered() {
  if (sending_.empty()) return;
  Forget();
  Append("=");
}

void EventQueue::DiscardBatch() { Delivered(); }

void EventQueue::DropWaiting() {
  if (waiting_.empty()) return;
  for (const auto& event : waiting_) liveBytes_ -= LineBytes(event);
  waiting_.clear();
  if (Size() < kMaxEvents) dropping_ = false;
  if (!file_.empty()) Rewrite();
}

void EventQueue::ReturnToBack() {
  if (sending_.empty()) return;
  for (auto& event : sending_) waiting_.push_back(std::move(event));
  sending_.clear();
  Append("<");
}

void EventQueue::ReturnToFront() {
  if (sending_.empty()) return;
  waiting_.insert(waiting_.begin(), std::make_move_iterator(sending_.begin()), std::make_move_iterator(sending_.end()));
  sending_.clear();
  Append("^");
}

std::vector<std::string> EventQueue::Events() const {
  std::vector<std::string> all(waiting_.begin(), waiting_.end());
  all.insert(all.end(), sending_.begin(), sending_.end());
  return all;
}

}  // namespace Tandem
