/*
 * Holds at most one pending attribution callback, as a due time in dueAt_. Start sets it after the
 * configured delay, SetRecord sets it to the present, and Update, the one caller of Deliver,
 * clears it when the time has come. Time enters only through the constructor and Update, so the
 * other operations work with the time of the latest frame. Operations that are refused still leave
 * a journal line saying why.
 */
#include "platform/Attribution.h"

namespace platform {

namespace {
using Line = Journal::Line;
}  // namespace

const char* ToString(AttributionEnvironment environment) {
  return environment == AttributionEnvironment::Production ? "production" : "sandbox";
}

Attribution::Attribution(AttributionConfig config, Journal& journal, double unscaledNow)
    : config_(std::move(config)), journal_(journal), now_(unscaledNow) {}

void Attribution::Start(AttributionSettings settings) {
  // A second Start keeps the first settings, including the first callback.
  if (started_) {
    journal_.Note("attribution", Line{{"e", "start"}, {"ignored", "already started"}});
    return;
  }
  // Returning before started_ is set lets a later Start with a token succeed.
  if (settings.appToken.empty()) {
    journal_.Note("attribution", Line{{"e", "start"}, {"error", "no app token"}});
    return;
  }
  settings_ = std::move(settings);
  started_ = true;
  journal_.Note("attribution", Line{{"e", "start"},
                                    {"token", settings_.appToken},
                                    {"environment", ToString(settings_.environment)},
                                    {"background", settings_.sendInBackground},
                                    {"offline", offline_}});
  // Counted from the latest Update, not from a clock: with now_ at 10 and a delay of 2, the
  // callback is due once Update is given 12 or more.
  dueAt_ = now_ + config_.delaySeconds;
  dueSince_ = steps_;
}

void Attribution::SetOfflineMode(bool offline) {
  offline_ = offline;
  // Every call is recorded, even one that repeats the current mode.
  offlineChanges_.push_back(offline);
  journal_.Note("attribution", Line{{"e", "offline"}, {"v", offline}});
  // Coming back online is a change of its own: a callback waiting for it comes on a later frame.
  if (!offline) dueSince_ = steps_;
}

void Attribution::TrackEvent(const std::string& eventToken) {
  if (!started_) {
    journal_.Note("attribution", Line{{"e", "track"}, {"token", eventToken}, {"ignored", "not started"}});
    return;
  }
  // The flag is the mode at the time of the call; going online later does not change events
  // already kept.
  tracked_.push_back({eventToken, offline_});
  journal_.Note("attribution", Line{{"e", "track"}, {"token", eventToken}, {"offline", offline_}});
}

void Attribution::SetRecord(std::optional<AttributionRecord> record) {
  config_.record = std::move(record);
  // Before Start only the record is stored, since Start sets the due time itself. Afterwards this
  // replaces any delay still running, so the new record need not wait for it.
  if (started_) {
    dueAt_ = now_;
    dueSince_ = steps_;
  }
}

void Attribution::Update(double unscaledNow) {
  now_ = unscaledNow;
  const std::uint64_t step = ++steps_;
  // Returning here leaves dueAt_ set, so a callback that falls due while offline, or while there
  // is no record, stays pending and is looked at again on the next Update.
  if (!started_ || offline_ || !dueAt_ || !config_.record || dueSince_ >= step || *dueAt_ > unscaledNow) return;
  // Cleared before Deliver because the callback may call SetRecord, which sets a new due time;
  // clearing afterwards would lose that second delivery.
  dueAt_.reset();
  Deliver();
}

void Attribution::Deliver() {
  // A copy, because a callback that calls SetRecord replaces config_.record while this one is
  // still being passed by reference.
  const AttributionRecord record = *config_.record;
  ++delivered_;
  journal_.Note("attribution", Line{{"e", "attribution"},
                                    {"adid", record.adid},
                                    {"network", record.network},
                                    {"adgroup", record.adgroup},
                                    {"campaign", record.campaign},
                                    {"creative", record.creative},
                                    {"clickLabel", record.clickLabel},
                                    {"trackerName", record.trackerName},
                                    {"trackerToken", record.trackerToken}});
  if (settings_.attributionChanged) settings_.attributionChanged(record);
}

}  // namespace platform
