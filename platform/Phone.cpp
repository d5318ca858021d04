#include "platform/Phone.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/runtime/Runtime.h"

namespace platform {

namespace {

std::vector<Phone*>& Live() {
  static std::vector<Phone*> live;
  return live;
}

PlatformConfig ReadConfig(const engine::Runtime& runtime, const PhoneOptions& options) {
  return PlatformConfig::Load(options.configFile ? *options.configFile : Phone::ConfigFileIn(runtime.options().dataDir));
}

}  // namespace

Phone::Phone(engine::Runtime& runtime, PhoneOptions options)
    : config_(ReadConfig(runtime, options)),
      self_(std::make_shared<Phone*>(this)),
      journal(std::move(options.journal)),
      ads(config_.ads, journal, runtime.world.clock().unscaledTime()),
      attribution(config_.attribution, journal, runtime.world.clock().unscaledTime()),
      notifications(runtime.options().dataDir, runtime.realClock(), journal, &runtime.log),
      vibrator(runtime.device.hasVibrator, runtime.device.hasHapticEngine, journal) {
  engine::World& world = runtime.world;
  // The hook can outlive the phone, so it holds a weak pointer; once self_ is destroyed, lock()
  // yields null and the step is skipped.
  world.AddPreFrameHook([phone = std::weak_ptr<Phone*>(self_), &world] {
    if (auto alive = phone.lock()) (*alive)->Step(world.clock().unscaledTime());
  });
  Live().push_back(this);
}

// Phones may end in any order: with A then B alive, ending B makes A current again.
Phone::~Phone() { std::erase(Live(), this); }

Phone& Phone::Current() {
  if (Live().empty())
    throw std::logic_error("platform: no phone is running; create a platform::Phone on the app's runtime first");
  return *Live().back();
}

bool Phone::HasCurrent() { return !Live().empty(); }

void Phone::Step(double unscaledNow) {
  vibrator.Update(unscaledNow);
  notifications.Update();
  attribution.Update(unscaledNow);
  ads.Update(unscaledNow);
}

// The SDK reaches the stand-ins through their interfaces alone; the phone is where they live.
MediationSdk& MediationSdk::Current() { return Phone::Current().ads; }
bool MediationSdk::HasCurrent() { return Phone::HasCurrent(); }
AttributionSdk& AttributionSdk::Current() { return Phone::Current().attribution; }
bool AttributionSdk::HasCurrent() { return Phone::HasCurrent(); }

}  // namespace platform
