#pragma once
// Attribution: the attribution SDK of this machine. It is configured with an app token and an
// environment, started once, switched between online and offline, and tracks events by token;
// each of these is kept and reported to the journal as an "attribution" line.
//
// The attribution-changed callback carries the record of the configuration (PlatformConfig; any of
// its fields may be empty, and with no record the callback never comes). It is delivered by
// Update, on the main thread, once the SDK has been started for the configured delay and is
// online — never inside the call that made it due; a record changed at run time is delivered
// again the same way. While offline a tracked event is kept with offline = true, as the real SDK
// would hold it back. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AttributionRecord.h"
#include "platform/AttributionSdk.h"
#include "platform/Journal.h"
#include "platform/PlatformConfig.h"

namespace platform {


class Attribution final : public AttributionSdk {
 public:
  struct TrackedEvent {
    std::string token;
    bool offline = false;
    friend bool operator==(const TrackedEvent&, const TrackedEvent&) = default;
  };

  // `unscaledNow`: the frame loop's time when the SDK is made, the base of its delay until the first Update.
  Attribution(AttributionConfig config, Journal& journal, double unscaledNow = 0);
  Attribution(const Attribution&) = delete;
  Attribution& operator=(const Attribution&) = delete;

  // The SDK's operations. Start needs an app token and runs once; events before Start are dropped.
  void Start(AttributionSettings settings) override;
  void SetOfflineMode(bool offline) override;
  void TrackEvent(const std::string& eventToken) override;

  // The frame loop: delivers the attribution callback when it is due.
  void Update(double unscaledNow);

  // Control of the stand-in: the attribution the SDK will report from now on (none: no callback).
  void SetRecord(std::optional<AttributionRecord> record);

  // Observations.
  bool IsStarted() const { return started_; }
  const AttributionSettings& settings() const { return settings_; }
  bool IsOffline() const { return offline_; }
  const std::vector<bool>& offlineChanges() const { return offlineChanges_; }
  const std::vector<TrackedEvent>& tracked() const { return tracked_; }
  int attributionsDelivered() const { return delivered_; }

 private:
  void Deliver();

  AttributionConfig config_;
  Journal& journal_;
  AttributionSettings settings_;
  bool started_ = false;
  bool offline_ = false;
  std::vector<bool> offlineChanges_;
  std::vector<TrackedEvent> tracked_;
  std::optional<double> dueAt_;    // when the pending attribution callback may come
  std::uint64_t dueSince_ = 0;     // the Update count when it was made due
  double now_ = 0;
  std::uint64_t steps_ = 0;
  int delivered_ = 0;
};

}  // namespace platform
