#include "content/AssetBundleManager.h"

#include <algorithm>

#include "engine/runtime/Facades.h"
#include "engine/base/StaticState.h"
#include "engine/runtime/Runtime.h"
#include "sdk/Analytics.h"

engine::Ref<AssetBundleManager> AssetBundleManager::instance;
std::optional<engine::WebRequest> AssetBundleManager::activeRequest;
std::map<std::string, AssetBundleManager::Bundle> AssetBundleManager::assetBundles;
std::string AssetBundleManager::lastDownloadedPackId;
std::int32_t AssetBundleManager::lastLoadedLevel = 0;
AssetBundleManager::LevelSOLoadCallback AssetBundleManager::lastLevelSOLoadCallback;
std::optional<AssetBundleManager::Pending> AssetBundleManager::pending_;
int AssetBundleManager::loadGeneration_ = 0;
int AssetBundleManager::servedGeneration_ = 0;

namespace {
const bool kStaticsRegistered = engine::StaticState::Register("AssetBundleManager", &AssetBundleManager::ResetStatics);
}  // namespace

void AssetBundleManager::ResetStatics() {
  instance = {};
  activeRequest.reset();
  assetBundles.clear();
  lastDownloadedPackId.clear();
  lastLoadedLevel = 0;
  lastLevelSOLoadCallback = nullptr;
  pending_.reset();
  loadGeneration_ = servedGeneration_ = 0;
}

void AssetBundleManager::Awake() {
  instance = this;
  world().SetService(this);
}

void AssetBundleManager::OnDestroy() {
  if (instance.get() == this) instance = {};
  // A download routine dies with this component; its request must not block the next scene's.
  activeRequest.reset();
  pending_.reset();
}

void AssetBundleManager::Update() {
  counter += engine::Time::deltaTime();
  if (counter >= 0.1f - 1e-6f && activeRequest && !activeRequest->isDone()) {
    if (downloadPanel) downloadPanel->UpdateProgressBarValues(activeRequest->downloadProgress());
    counter = 0;
  }
}

void AssetBundleManager::LoadLevel(int level, LevelSOLoadCallback loadCallback) {
  lastLevelSOLoadCallback = std::move(loadCallback);
  lastLoadedLevel = level;
  ++loadGeneration_;
  if (instance && instance->downloadPanel) instance->downloadPanel->OpenPanel(level);
  DownloadLevelPack(getLevelPackID(level), DownloadHandler);
}

void AssetBundleManager::DownloadLevel(int level) { DownloadLevelPack(getLevelPackID(level), nullptr); }

void AssetBundleManager::DownloadLevelPack(const std::string& packId, AssetBundleDownloadCallback downloadHandler) {
  if (auto it = assetBundles.find(packId); it != assetBundles.end()) {
    if (downloadHandler) downloadHandler(packId, it->second);
    return;
  }
  if (activeRequest) {
    // One download at a time. Keep the request instead of dropping it: a level load (with a
    // handler) wins over a fetch in advance.
    if (downloadHandler || !pending_) pending_ = Pending{packId, std::move(downloadHandler)};
    return;
  }
  if (instance) instance->StartRoutine(instance->CoDownload(packId, std::move(downloadHandler)));
}

void AssetBundleManager::RetryDownload() { DownloadLevelPack(lastDownloadedPackId, DownloadHandler); }

std::string AssetBundleManager::getLevelPackID(int level) {
  if (!instance) return "";
  for (auto& info : instance->LevelPackInfos)
    if (std::find(info.levels.begin(), info.levels.end(), level) != info.levels.end()) return info.id;
  return "";
}

const LevelPackInfo* AssetBundleManager::getLevelPackInfo(const std::string& packId) {
  if (!instance) return nullptr;
  for (auto& info : instance->LevelPackInfos)
    if (info.id == packId) return &info;
  return nullptr;
}

int AssetBundleManager::getLevelPackVersion(const std::string& packId) {
  const LevelPackInfo* info = getLevelPackInfo(packId);
  return info && info->isIncludedInBuilt ? LOCAL_LEVEL_PACK_VERSION : REMOTE_LEVEL_PACK_VERSION;
}

std::string AssetBundleManager::PlatformSegment() {
  const std::string& platform = engine::Application::platform();
  if (platform == "WindowsPlayer" || platform == "WindowsEditor") return "windows";
  if (platform == "Android") return "android";
  return "ios";
}

std::string AssetBundleManager::getLevelPackURL(const std::string& packId) {
  const LevelPackInfo* info = getLevelPackInfo(packId);
  const std::string& platform = engine::Application::platform();
  if (info && info->isIncludedInBuilt) {
    std::string path = engine::Application::streamingAssetsPath().string() + "/" + packId;
    return platform == "IPhonePlayer" || platform == "OSXEditor" ? "file://" + path : path;
  }
  if (!instance) return "";
  if (platform == "WindowsEditor") return instance->localTestServerUrl + PlatformSegment() + "/" + packId;
  return instance->levelPackServerUrl + std::to_string(REMOTE_LEVEL_PACK_VERSION) + "/" + PlatformSegment() + "/" + packId;
}

bool AssetBundleManager::IsLevelReady(int level) { return IsLevelPackReady(getLevelPackID(level)); }

bool AssetBundleManager::IsLevelPackReady(const std::string& packID) {
  const LevelPackInfo* info = getLevelPackInfo(packID);
  if (info && info->isIncludedInBuilt) return true;
  return engine::Runtime::Current().cache.IsVersionCached(getLevelPackURL(packID), getLevelPackVersion(packID));
}

void AssetBundleManager::DownloadHandler(const std::string& packId, Bundle bundle) {
  // Only the latest level request is answered, and only once: a pack that arrives for a request
  // made before it stays in memory and hands nothing over.
  if (servedGeneration_ == loadGeneration_ || getLevelPackID(lastLoadedLevel) != packId) return;
  servedGeneration_ = loadGeneration_;
  if (instance && instance->downloadPanel) instance->downloadPanel->ClosePanel();
  LevelSORef level = bundle->LoadAsset<LevelSO>("Level " + std::to_string(lastLoadedLevel));
  if (lastLevelSOLoadCallback) {
    auto callback = lastLevelSOLoadCallback;  // the callback may load another level
    callback(level);
  }
  UnloadAssetBundlesExcept(packId, bundle);
}

void AssetBundleManager::UnloadAssetBundlesExcept(const std::string& packId, const Bundle& bundle) {
  for (auto& [id, other] : assetBundles)
    if (other != bundle) other->Unload();
  assetBundles = {{packId, bundle}};
}

// The download routine: reads the pack from the cache when it holds this version, else from its
// address (the app's files or the server); a valid pack fetched anew is written to the cache.
engine::Co AssetBundleManager::CoDownload(std::string packID, AssetBundleDownloadCallback downloadHandler) {
  auto& runtime = this->runtime();
  std::string url = getLevelPackURL(packID);
  auto version = static_cast<std::uint32_t>(getLevelPackVersion(packID));
  bool fromCache = runtime.cache.IsVersionCached(url, version);
  engine::WebRequest request = runtime.web.Get(fromCache ? runtime.cache.EntryPath(url, version).string() : url);
  activeRequest = request;
  lastDownloadedPackId = packID;
  if (downloadPanel) downloadPanel->HideError();
  engine::WaitUntil done{[request] { return request.isDone(); }};
  co_await done;
  activeRequest.reset();

  if (request.result() != engine::WebResult::Success) {
    FailDownload(request.error());
    ServePending(packID, false);
    co_return;
  }
  Bundle bundle;
  try {
    bundle = engine::ContentBundle::Read(request.body(), url);
  } catch (const engine::ContentError& e) {
    if (fromCache) {
      // A cache entry that no longer reads as a pack counts as missing: fetch it again.
      runtime.cache.Remove(url, version);
      engine::Debug::LogWarning("cached pack " + packID + " is unreadable, fetching it again: " + e.what());
      StartRoutine(CoDownload(packID, std::move(downloadHandler)));
      co_return;
    }
    FailDownload(std::string("invalid level pack ") + packID + ": " + e.what());
    ServePending(packID, false);
    co_return;
  }
  if (!fromCache) {
    runtime.cache.Write(url, version, request.body());
    runtime.cache.RemoveOtherVersions(url, version);
  }
  assetBundles[packID] = bundle;
  if (downloadHandler) downloadHandler(packID, bundle);
  ServePending(packID, true);
}

void AssetBundleManager::FailDownload(const std::string& error) {
  if (downloadPanel) downloadPanel->ShowError();
  engine::Debug::LogError(error);
  Tandem::EventParams params;
  params.Set("http_error", error);
  Tandem::Analytics::LogEvent("download_error", &params);
}

// Serves the request that arrived while this download ran. A failed download of the same pack is
// not repeated on its own: the retry button does that, for the level that waits.
void AssetBundleManager::ServePending(const std::string& finishedPack, bool succeeded) {
  if (!pending_) return;
  Pending next = std::move(*pending_);
  pending_.reset();
  if (!succeeded && next.packId == finishedPack) return;
  DownloadLevelPack(next.packId, std::move(next.handler));
}
