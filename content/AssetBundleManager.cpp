#include "content/AssetBundleManager.h"

#include <malloc.h>

#include <algorithm>

#include "content/PackCheck.h"
#include "engine/assets/BundleReadAhead.h"
#include "engine/runtime/Facades.h"
#include "engine/base/StaticState.h"
#include "engine/runtime/Runtime.h"
#include "sdk/analytics/Analytics.h"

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
  std::string packId = getLevelPackID(level);
  if (packId.empty()) {
    // Nothing could ever answer: refused before the panel opens, so a level that waits stays served.
    engine::Debug::LogError("level " + std::to_string(level) + " is in no pack of the pack table; it is not loaded");
    return;
  }
  lastLevelSOLoadCallback = std::move(loadCallback);
  lastLoadedLevel = level;
  ++loadGeneration_;
  if (instance && instance->downloadPanel) instance->downloadPanel->OpenPanel(level);
  DownloadLevelPack(packId, DownloadHandler);
}

void AssetBundleManager::DownloadLevel(int level) {
  std::string packId = getLevelPackID(level);
  if (packId.empty()) {
    engine::Debug::LogError("level " + std::to_string(level) + " is in no pack of the pack table; it is not fetched in advance");
    return;
  }
  DownloadLevelPack(packId, nullptr);
}

void AssetBundleManager::DownloadLevelPack(const std::string& packId, AssetBundleDownloadCallback downloadHandler) {
  if (!getLevelPackInfo(packId)) {
    engine::Debug::LogError("no pack \"" + packId + "\" in the pack table; nothing is downloaded");
    return;
  }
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

bool AssetBundleManager::LevelWaiting() { return servedGeneration_ != loadGeneration_; }

// The pack that failed last may be one asked for in advance, or the one that ran when the level
// was asked for: the retry is for the level on the panel, so it fetches that level's pack.
void AssetBundleManager::RetryDownload() {
  std::string packId = LevelWaiting() ? getLevelPackID(lastLoadedLevel) : lastDownloadedPackId;
  if (packId.empty()) {
    engine::Debug::LogError("retry: no download has been started, nothing to retry");
    return;
  }
  DownloadLevelPack(packId, DownloadHandler);
}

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
  if (!info) return false;  // no such pack, nowhere to have it from
  if (info->isIncludedInBuilt) return true;
  return engine::Runtime::Current().cache.IsVersionCached(getLevelPackURL(packID), getLevelPackVersion(packID));
}

void AssetBundleManager::DownloadHandler(const std::string& packId, Bundle bundle) {
  // Only the latest level request is answered, and only once: a pack that arrives for a request
  // made before it stays in memory and hands nothing over.
  if (servedGeneration_ == loadGeneration_ || getLevelPackID(lastLoadedLevel) != packId) return;
  LevelSORef level = bundle->LoadAsset<LevelSO>("Level " + std::to_string(lastLoadedLevel));
  if (!level) {
    // A pack passes its checks only holding every level the table gives it, so this is a pack in
    // memory that no longer matches the table. No one is handed a level that is not there: the
    // error look stays for a retry, which fetches the pack again.
    assetBundles.erase(packId);
    if (instance) instance->FailDownload("level pack " + packId + " holds no Level " + std::to_string(lastLoadedLevel));
    return;
  }
  servedGeneration_ = loadGeneration_;
  if (instance && instance->downloadPanel) instance->downloadPanel->ClosePanel();
  if (lastLevelSOLoadCallback) {
    auto callback = lastLevelSOLoadCallback;  // the callback may load another level
    callback(level);
  }
  UnloadAssetBundlesExcept(packId, bundle);
}

void AssetBundleManager::UnloadAssetBundlesExcept(const std::string& packId, const Bundle& bundle) {
  bool unloaded = false;
  for (auto& [id, other] : assetBundles)
    if (other != bundle) {
      other->Unload();
      unloaded = true;
    }
  assetBundles = {{packId, bundle}};
  // A pack's assets were built on the read's worker threads, in their own heaps; freed here, their
  // pages stay with those heaps, beside what the next read put there, and over thousands of levels
  // the process grew by megabytes it no longer used. Handed back at each change of pack, a few
  // times in a hundred levels.
  if (unloaded) malloc_trim(0);
}

// The download routine: reads a pack the app carries from the app's own files, and any other pack
// from the cache when it holds this version, else from its address; a downloaded or cached pack is
// handed over only once it passes the content checks the content tool applies (PackCheck), and a
// valid pack fetched anew is written to the cache. A cached entry that fails them is evicted and fetched again.
engine::Co AssetBundleManager::CoDownload(std::string packID, AssetBundleDownloadCallback downloadHandler, bool skipCache) {
  auto& runtime = this->runtime();
  std::string url = getLevelPackURL(packID);
  auto version = static_cast<std::uint32_t>(getLevelPackVersion(packID));
  const LevelPackInfo* info = getLevelPackInfo(packID);
  const bool builtIn = info && info->isIncludedInBuilt;
  // The app's own pack never comes from the cache: an entry copied over it would stand in for the
  // shipped levels for good, with nothing to fetch them again from.
  bool fromCache = !builtIn && !skipCache && runtime.cache.IsVersionCached(url, version);
  if (!fromCache && !builtIn) DropUnreadableEntry(packID, url, version);
  engine::WebRequest request = runtime.web.Get(fromCache ? runtime.cache.EntryPath(url, version).string() : url, {},
                                               kMaxPackBytes);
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
  std::string fault;
  try {
    // The app may have read these very bytes ahead, while it came up.
    bundle = engine::BundleReadAhead::Take(request.body());
    if (!bundle) bundle = engine::ContentBundle::Read(request.body(), url);
    // The app's own packs were checked by the content tool when the app was built.
    if (!builtIn) fault = CheckContent(packID, *bundle, url);
  } catch (const engine::ContentError& e) {
    fault = e.what();
  }
  if (!fault.empty()) {
    if (fromCache) {
      // The entry went bad after it was checked, or was never a pack the game can play. The new
      // routine evicts it and goes to the pack's address, never to the cache, so a bad entry can
      // send the download round once, not every frame.
      engine::Debug::LogWarning("cached pack " + packID + " is unreadable, fetching it again: " + fault);
      StartRoutine(CoDownload(packID, std::move(downloadHandler), true));
      co_return;
    }
    FailDownload(std::string("invalid level pack ") + packID + ": " + fault);
    ServePending(packID, false);
    co_return;
  }
  if (!fromCache && !(builtIn && runtime.cache.HasEntryFile(url, version))) {
    if (runtime.cache.Write(url, version, request.body()))
      runtime.cache.RemoveOtherVersions(url, version);
    else
      engine::Debug::LogError("level pack " + packID + " could not be stored in the download cache (" +
                              runtime.cache.Folder().string() + "); it is fetched again when next needed");
  }
  assetBundles[packID] = bundle;
  if (downloadHandler) downloadHandler(packID, bundle);
  ServePending(packID, true);
}

// The first fault of the checks the content tool applies, for the levels the table gives the pack;
// empty when it has none.
std::string AssetBundleManager::CheckContent(const std::string& packID, const engine::ContentBundle& bundle, const std::string& url) {
  const LevelPackInfo* info = getLevelPackInfo(packID);
  if (!info || !instance) return "the pack is not in the pack table";
  PackCheck::Options options;
  options.stageMarks = instance->stageMarks;
  std::vector<PackCheckFault> faults = PackCheck::Check(bundle, info->levels, url, options);
  if (faults.empty()) return {};
  std::string more = faults.size() > 1 ? " (and " + std::to_string(faults.size() - 1) + " more)" : "";
  return faults.front().Line() + more;
}

// An entry that does not read as a pack is as good as missing; it goes so that it cannot linger.
// One that refuses to go is said once per download and otherwise ignored: the pack comes from its
// address, and the cache write that follows reports its own failure.
void AssetBundleManager::DropUnreadableEntry(const std::string& packID, const std::string& url, std::uint32_t version) {
  auto& cache = runtime().cache;
  if (!cache.HasEntryFile(url, version) || cache.Remove(url, version)) return;
  engine::Debug::LogError("cached pack " + packID + " is unreadable and cannot be removed (" +
                          cache.EntryPath(url, version).string() + "); it is fetched from " + url);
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
// A fetch in advance does not follow a failure while a level waits: it would hide the error look
// the player needs, and it is asked for again after the next level load.
void AssetBundleManager::ServePending(const std::string& finishedPack, bool succeeded) {
  if (!pending_) return;
  Pending next = std::move(*pending_);
  pending_.reset();
  if (!succeeded && (next.packId == finishedPack || (!next.handler && LevelWaiting()))) return;
  DownloadLevelPack(next.packId, std::move(next.handler));
}
