#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "engine/base/StaticState.h"

namespace engine {

namespace {
// Live runtimes, oldest first.
std::vector<Runtime*>& Live() {
  static std::vector<Runtime*> live;
  return live;
}

Log& Prepared(Log& log, const RuntimeOptions& o) {
  log.SetStderrEnabled(o.logToStderr);
  if (!o.dataDir.empty()) log.OpenFile(o.dataDir / "tobin.log");
  // With the log off the terminal, a person would never hear that the file is not being written.
  if (!o.logToStderr && !log.FileFault().empty()) std::cerr << log.FileFault() << std::endl;
  return log;
}

PrefsOptions Prefs(Log& log, const RuntimeOptions& o) {
  PrefsOptions p;
  p.log = &Prepared(log, o);
  // A person must hear of a lost or moved preferences file even when the log stays off the
  // terminal; when it is on the terminal, its own line says it.
  p.notices = o.logToStderr ? nullptr : &std::cerr;
  return p;
}
}  // namespace

Runtime::Runtime(RuntimeOptions o)
    : prefs((std::filesystem::create_directories(o.dataDir), o.dataDir / "prefs.sqlite"), Prefs(log, o)),
      random(o.seed),
      device(o.device ? *o.device : DeviceProfile::DefaultAndroidPhone()),
      volume(device.masterVolume),
      app(o.app),
      cache(o.dataDir / "bundle-cache"),
      options_(std::move(o)),
      realClock_(options_.realClock ? options_.realClock : std::make_shared<SystemClock>()) {
  app.persistentDataPath = options_.dataDir;
  app.streamingAssetsPath = options_.assetsDir;
  world.SetScreenSize(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight));
  world.AddPreFrameHook([this] { web.Poll(); });
  world.AddPreFrameHook([this] { prefs.Poll(); });
  // The player's progress wins over cached packs when the disk is full: a preferences write that
  // fails for space evicts the oldest pack and tries again.
  prefs.SetMakeRoom([this] { return cache.EvictOldest(); });
  world.AttachRuntime(this);
  StaticState::ResetAll();
  Live().push_back(this);
}

Runtime::~Runtime() {
  world.Clear();
  std::erase(Live(), this);
  if (Live().empty()) StaticState::ResetAll();
}

Runtime& Runtime::Current() {
  if (Live().empty())
    throw std::logic_error("engine: no runtime is running; create an engine::Runtime (the app or a test fixture) first");
  return *Live().back();
}

bool Runtime::HasCurrent() { return !Live().empty(); }

}  // namespace engine
