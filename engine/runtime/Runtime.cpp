#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
Runtime* current = nullptr;

Log& Prepared(Log& log, const RuntimeOptions& o) {
  log.SetStderrEnabled(o.logToStderr);
  if (!o.dataDir.empty()) log.OpenFile(o.dataDir / "tobin.log");
  return log;
}
}  // namespace

Runtime::Runtime(RuntimeOptions o)
    : prefs((std::filesystem::create_directories(o.dataDir), o.dataDir / "prefs.sqlite"), &Prepared(log, o)),
      random(o.seed),
      device(o.device ? *o.device : DeviceProfile::DefaultAndroidPhone()),
      app(o.app),
      cache(o.dataDir / "bundle-cache"),
      options_(std::move(o)),
      realClock_(options_.realClock ? options_.realClock : std::make_shared<SystemClock>()) {
  app.persistentDataPath = options_.dataDir;
  app.streamingAssetsPath = options_.assetsDir;
  world.SetScreenSize(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight));
  world.AddPreFrameHook([this] { web.Poll(); });
  previous_ = current;
  current = this;
}

Runtime::~Runtime() {
  world.Clear();
  if (current == this) current = previous_;
}

Runtime& Runtime::Current() { return *current; }
bool Runtime::HasCurrent() { return current != nullptr; }

}  // namespace engine
