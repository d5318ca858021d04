#include "sdk/queue/EventQueue.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/base/FieldReader.h"
#include "engine/runtime/Facades.h"
#include "platform/AtomicFile.h"
#include "sdk/analytics/SdkLog.h"
#include "engine/base/FileBytes.h"

namespace Tandem {

namespace {

namespace fs = std::filesystem;

// The events of a queue file, or a FieldError saying why the file is no queue.
std::vector<std::string> ParseQueueFile(const std::string& text, const std::string& origin) {
  nlohmann::json root = engine::ParseStrictJson(text, origin);
  engine::FieldReader file(root, origin);
  const long long version = file.Int("version", 1, 1'000'000);
  if (version != EventQueue::kVersion)
    file.Fail("version", "is " + std::to_string(version) + "; this build reads version " + std::to_string(EventQueue::kVersion));
  std::vector<std::string> events;
  file.List("events", [&](const nlohmann::json& event, const std::string& path) {
    if (!event.is_string()) throw engine::FieldError(origin, path, "must be the text of an event");
    // Each text goes into a request body unchanged: one that is no JSON object would spoil its batch.
    if (!nlohmann::json::accept(event.get<std::string>()) ||
        !nlohmann::json::parse(event.get<std::string>()).is_object())
      throw engine::FieldError(origin, path, "is not the JSON text of an event object");
    events.push_back(event.get<std::string>());
  });
  file.Int("sending", 0, static_cast<long long>(events.size()));
  file.Finish();
  return events;
}

}  // namespace

void EventQueue::Load(const fs::path& file) {
  file_ = file;
  waiting_.clear();
  sending_.clear();
  changed_ = saveFailing_ = dropping_ = false;
  platform::AtomicFile::RemoveLeftovers(file_);
  std::error_code ec;
  if (!fs::exists(file_, ec)) {
    SdkLog(LogLevel::DEBUG, "LoadEventLog: " + file_.string() + ": " + (ec ? ec.message() : std::strerror(ENOENT)));
    return;
  }
  const std::optional<std::string> text = engine::ReadFileBytes(file_);
  if (!text) {
    SdkLog(LogLevel::FATAL, "LoadEventLog: cannot read " + file_.string() + ": " + std::strerror(errno));
    MoveAside("it cannot be read");
    return;
  }
  try {
    std::vector<std::string> events = ParseQueueFile(*text, file_.string());
    waiting_.assign(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
  } catch (const engine::FieldError& e) {
    SdkLog(LogLevel::ERROR, std::string("LoadEventLog: ") + e.what());
    MoveAside("it holds no event queue");
  }
}

// The file is evidence of events that were not delivered: it goes aside for a person to look at,
// never silently overwritten by the next save.
void EventQueue::MoveAside(const std::string& why) {
  const std::string stem = file_.string() + ".unreadable-" + std::to_string(engine::DateTime::UnixSeconds());
  fs::path aside = stem;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec); ++n) aside = stem + "-" + std::to_string(n);
  fs::rename(file_, aside, ec);
  if (ec) {
    SdkLog(LogLevel::FATAL, "LoadEventLog: " + file_.string() + " (" + why + ") cannot be moved aside: " + ec.message() +
                                "; the queue starts empty and its next save replaces the file");
    return;
  }
  SdkLog(LogLevel::ERROR, "LoadEventLog: " + file_.string() + " was not used because " + why + "; it is kept as " +
                              aside.string() + " and the queue starts empty");
}

void EventQueue::Save() {
  if (!changed_ || file_.empty()) return;
  std::string fault = platform::AtomicFile::Write(file_, Serialize(Events(), sending_.size()));
  if (!fault.empty()) {
    if (!saveFailing_) SdkLog(LogLevel::FATAL, "SaveEventLog: " + fault);
    saveFailing_ = true;
    return;
  }
  saveFailing_ = false;
  changed_ = false;
}

void EventQueue::Enqueue(std::string event) {
  waiting_.push_back(std::move(event));
  changed_ = true;
  if (Size() <= kMaxEvents || waiting_.empty()) return;
  if (!dropping_)
    SdkLog(LogLevel::ERROR, "EventQueue: " + std::to_string(kMaxEvents) +
                                " events wait for the collector; the oldest waiting ones are dropped until it takes them");
  dropping_ = true;
  waiting_.pop_front();
}

const std::vector<std::string>& EventQueue::TakeBatch(std::size_t maxEvents) {
  if (!sending_.empty()) return sending_;
  const std::size_t frame = std::string(R"({"eventList":[]})").size();
  std::size_t bytes = frame;
  while (!waiting_.empty() && sending_.size() < std::min(maxEvents, kMaxBatchEvents)) {
    const std::size_t add = waiting_.front().size() + (sending_.empty() ? 0 : 1);
    if (!sending_.empty() && bytes + add > kMaxBatchBytes) break;
    bytes += add;
    sending_.push_back(std::move(waiting_.front()));
    waiting_.pop_front();
  }
  if (!sending_.empty()) changed_ = true;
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
  sending_.clear();
  changed_ = true;
  if (Size() < kMaxEvents) dropping_ = false;
}

void EventQueue::DiscardBatch() { Delivered(); }

void EventQueue::ReturnToBack() {
  if (sending_.empty()) return;
  for (auto& event : sending_) waiting_.push_back(std::move(event));
  sending_.clear();
  changed_ = true;
}

void EventQueue::ReturnToFront() {
  if (sending_.empty()) return;
  waiting_.insert(waiting_.begin(), std::make_move_iterator(sending_.begin()), std::make_move_iterator(sending_.end()));
  sending_.clear();
  changed_ = true;
}

std::vector<std::string> EventQueue::Events() const {
  std::vector<std::string> all(waiting_.begin(), waiting_.end());
  all.insert(all.end(), sending_.begin(), sending_.end());
  return all;
}

std::string EventQueue::Serialize(const std::vector<std::string>& events, std::size_t sending) {
  nlohmann::ordered_json file{{"version", kVersion}, {"sending", sending}, {"events", events}};
  return file.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace Tandem
