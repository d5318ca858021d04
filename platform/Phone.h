#pragma once
// Phone: the platform stand-ins of one run of the app, on the runtime's data folder, real clock,
// device profile and log — the test-advert network, attribution, local notifications and the
// vibrator — all reporting to one journal. Its configuration (PlatformConfig) is read when it is
// made; a bad file throws engine::FieldError, to be reported as a start-up failure.
//
// It joins the runtime's frame loop itself: each frame, after the clock has advanced and before the
// components update, every stand-in is stepped with the frame's unscaled time, so callbacks arrive
// at the start of a later frame on the main thread, as a phone's message queue would deliver them.
// Either of the phone and the runtime may end first (a phone that is gone is no longer stepped);
// the phone must not be used once its runtime has ended.
//
// Code that has no phone at hand (the SDK, components) reaches the newest live one through
// Current(), which throws std::logic_error when none exists. Like the runtime's own list, the list of
// live phones follows their lifetimes rather than being reset with the process-wide state.
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/Attribution.h"
#include "platform/Journal.h"
#include "platform/LocalNotifications.h"
#include "platform/PlatformConfig.h"
#include "platform/TestAdNetwork.h"
#include "platform/Vibrator.h"

namespace engine {
class Runtime;
}

namespace platform {

struct PhoneOptions {
  std::optional<std::filesystem::path> configFile;  // default: ConfigFileIn(the data folder)
  Journal::Sink journal;                            // receives every line, the first ones of start-up too
};

class Phone {
 public:
  Phone(engine::Runtime& runtime, PhoneOptions options = {});
  ~Phone();
  Phone(const Phone&) = delete;
  Phone& operator=(const Phone&) = delete;

  static Phone& Current();
  static bool HasCurrent();
  static std::filesystem::path ConfigFileIn(const std::filesystem::path& dataDir) { return dataDir / "test-platform.json"; }

  // One frame; called by the frame loop (tests without a runtime step the stand-ins themselves).
  void Step(double unscaledNow);

 private:
  PlatformConfig config_;  // first: the stand-ins below are made from it
  std::shared_ptr<Phone*> self_;

 public:
  Journal journal;
  TestAdNetwork ads;
  Attribution attribution;
  LocalNotifications notifications;
  Vibrator vibrator;
};

}  // namespace platform
