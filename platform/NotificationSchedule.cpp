/*
 * Turns the notification schedule into JSON text and back. Read fetches the file and hands its
 * bytes to Parse, which fills a local schedule and returns it only once the whole text has passed,
 * so a failure throws and leaves no partial result. Parse takes nextId and the channels before the
 * notifications, because the checks on a notification look both up. ToJson writes the same fields
 * that Parse reads, so the two must change together.
 */
#include "platform/NotificationSchedule.h"

#include <climits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/base/FieldReader.h"
#include "engine/base/FileBytes.h"

namespace platform {

namespace {

using engine::FieldReader;
using json = nlohmann::ordered_json;

ScheduledNotification ReadNotification(FieldReader& in) {
  ScheduledNotification n;
  n.id = static_cast<int>(in.Int("id", 1, INT_MAX));
  n.channel = in.Text("channel");
  n.title = in.Text("title");
  n.text = in.Text("text");
  n.fireUnixMs = in.Int("fireUnixMs", 0, NotificationSchedule::kMaxFireUnixMs);
  return n;
}

json WriteNotification(const ScheduledNotification& n) {
  return json{{"id", n.id}, {"channel", n.channel}, {"title", n.title}, {"text", n.text}, {"fireUnixMs", n.fireUnixMs}};
}

// Identifiers are unique across the lists and below nextId; every notification names a channel.
void CheckNotification(FieldReader& in, const NotificationSchedule& s, const ScheduledNotification& n,
                       std::set<int>& ids) {
  // With nextId 5 the identifiers 1 to 4 pass; with nextId 1 no notification can pass, since
  // identifiers start at 1.
  if (n.id >= s.nextId) in.Fail("id", "must be below nextId (" + std::to_string(s.nextId) + ")");
  if (!ids.insert(n.id).second) in.Fail("id", "the identifier " + std::to_string(n.id) + " is used twice");
  if (!s.FindChannel(n.channel)) in.Fail("channel", "'" + engine::Excerpt(n.channel) + "' is not a registered channel");
}

}  // namespace

// The pointer goes into the channels vector, so adding or removing a channel can leave it
// dangling; null when no channel has the id.
const NotificationChannel* NotificationSchedule::FindChannel(const std::string& id) const {
  for (const auto& c : channels)
    if (c.id == id) return &c;
  return nullptr;
}

NotificationSchedule NotificationSchedule::Parse(std::string_view text, const std::string& origin) {
  nlohmann::json root = engine::ParseStrictJson(text, origin);
  FieldReader in(root, origin);
  const long long version = in.Int("version", 1, INT_MAX);
  if (version != kVersion)
    in.Fail("version", "is " + std::to_string(version) + "; this app reads version " + std::to_string(kVersion));
  NotificationSchedule s;
  s.nextId = static_cast<int>(in.Int("nextId", 1, INT_MAX));
  in.Objects("channels", [&](FieldReader& c, std::size_t) {
    NotificationChannel channel;
    channel.id = c.Text("id");
    if (channel.id.empty()) c.Fail("id", "must not be empty");
    if (s.FindChannel(channel.id)) c.Fail("id", "the channel '" + engine::Excerpt(channel.id) + "' is listed twice");
    channel.name = c.Text("name");
    channel.description = c.Text("description");
    channel.importance = static_cast<int>(c.Int("importance", 0, 5));
    s.channels.push_back(channel);
  });
  // One set serves scheduled, shown and tapped, so an identifier found in two of them fails just
  // like a repeat within one list.
  std::set<int> ids;
  auto readList = [&](const char* key, std::vector<ScheduledNotification>& out) {
    in.Objects(key, [&](FieldReader& r, std::size_t) {
      out.push_back(ReadNotification(r));
      CheckNotification(r, s, out.back(), ids);
    });
  };
  readList("scheduled", s.scheduled);
  readList("shown", s.shown);
  // Null is what ToJson writes when nothing was tapped; like a missing key, it leaves tapped
  // empty.
  if (in.Has("tapped") && in.value().at("tapped").is_null()) {
    in.Require("tapped");
  } else if (in.Has("tapped")) {
    FieldReader r = in.Object("tapped");
    s.tapped = ReadNotification(r);
    CheckNotification(r, s, *s.tapped, ids);
    r.Finish();
  }
  in.Finish();
  return s;
}

NotificationSchedule NotificationSchedule::Read(const std::filesystem::path& file) {
  std::error_code ec;
  // Only a clear answer that the file is absent gives an empty schedule. When the lookup itself
  // fails, ec is set and the read below goes ahead, so an error is not mistaken for a missing
  // file.
  if (!std::filesystem::exists(file, ec) && !ec) return NotificationSchedule{};
  // Read only as a regular file within its limit (a schedule holds a handful of reminders; 16 MiB is far beyond any real one): a FIFO or a device
  // in its place must not hang the start.
  const engine::FileContents text = engine::ReadRegularFile(file, kMaxFileBytes);
  if (!text.whole) throw engine::FieldError(file.string(), "", text.Fault());
  return Parse(text.bytes, file.string());
}

std::string NotificationSchedule::ToJson() const {
  json channelList = json::array();
  for (const auto& c : channels)
    channelList.push_back(json{{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
  auto list = [](const std::vector<ScheduledNotification>& from) {
    json out = json::array();
    for (const auto& n : from) out.push_back(WriteNotification(n));
    return out;
  };
  json root{{"version", kVersion},
            {"nextId", nextId},
            {"channels", channelList},
            {"scheduled", list(scheduled)},
            {"shown", list(shown)},
            {"tapped", tapped ? WriteNotification(*tapped) : json(nullptr)}};
  // Indents with one tab and keeps non-ASCII text as it is. The replace handler puts U+FFFD in
  // place of invalid UTF-8, where the default one would throw and the schedule could not be
  // written.
  return root.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

}  // namespace platform
