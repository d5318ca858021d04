#pragma once
// Level packs: maps a level number to its pack, reads the pack from the app's files or fetches it
// from the level pack server (through the download cache, keyed by address and version), loads the
// level's asset and hands it to the caller. One download runs at a time; at most the pack in use
// and one fetched in advance stay in memory.
//
// Deliberate departures from the plain design: a level request made while another download runs is
// kept and served when that download ends (it would otherwise be lost with the panel left open),
// and the retry serves the level that waits, whichever download failed before it; a response that
// is not a valid pack is reported like a failed download (error look, retry, "download_error") and
// never cached; a level or pack id that the table does not name is refused with an error line and
// never requested (it has no address, so no retry could mend it); a cached entry that cannot be
// read is fetched from its address at most once per download, even when it cannot be removed; a pack
// downloaded or cached is kept and played only once it passes the content tool's checks
// (PackCheck), and the app's own packs are read from its files, never from the cache.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/DownloadPanel.h"
#include "content/LevelPackInfo.h"
#include "content/LevelSO.h"
#include "engine/scene/Component.h"
#include "engine/assets/ContentBundle.h"
#include "engine/services/WebRequest.h"

class AssetBundleManager : public engine::Component {
 public:
  using Bundle = std::shared_ptr<engine::ContentBundle>;
  using AssetBundleDownloadCallback = std::function<void(const std::string& packID, Bundle bundle)>;
  using LevelSOLoadCallback = std::function<void(LevelSORef levelSO)>;

  static constexpr int REMOTE_LEVEL_PACK_VERSION = 34;
  static constexpr int LOCAL_LEVEL_PACK_VERSION = 35;

  std::vector<LevelPackInfo> LevelPackInfos;
  engine::Ref<DownloadPanel> downloadPanel;
  float counter = 0;
  // Configuration: the level pack server's base address and the local test server's (both end in "/").
  std::string levelPackServerUrl = "http://127.0.0.1:8080/";
  std::string localTestServerUrl = "http://127.0.0.1:8080/";
  // The game's stage marks: a pack with a longer level is refused (configuration).
  int stageMarks = 5;
  // The most bytes a pack's download may bring: the format's largest payload and its header.
  static constexpr std::size_t kMaxPackBytes = std::size_t{engine::ContentBundle::kMaxPayload} + engine::ContentBundle::kHeaderSize;

  static void LoadLevel(int level, LevelSOLoadCallback loadCallback);
  static void DownloadLevel(int level);
  static void DownloadLevelPack(const std::string& packId, AssetBundleDownloadCallback downloadHandler);
  static void RetryDownload();
  static std::string getLevelPackID(int level);
  static const LevelPackInfo* getLevelPackInfo(const std::string& packId);
  static int getLevelPackVersion(const std::string& packId);
  static std::string getLevelPackURL(const std::string& packId);
  static bool IsLevelReady(int level);
  static bool IsLevelPackReady(const std::string& packID);

  // The class-wide state starts afresh (a new process, or the driver's restart).
  static void ResetStatics();
  static engine::Ref<AssetBundleManager> instance;  // reads empty once the manager is destroyed
  static std::optional<engine::WebRequest> activeRequest;
  static std::map<std::string, Bundle> assetBundles;
  static std::string lastDownloadedPackId;
  static std::int32_t lastLoadedLevel;
  static LevelSOLoadCallback lastLevelSOLoadCallback;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  struct Pending {
    std::string packId;
    AssetBundleDownloadCallback handler;
  };
  static void DownloadHandler(const std::string& packId, Bundle bundle);
  static void UnloadAssetBundlesExcept(const std::string& packId, const Bundle& bundle);
  static std::string PlatformSegment();
  static bool LevelWaiting();
  engine::Co CoDownload(std::string packID, AssetBundleDownloadCallback downloadHandler, bool skipCache = false);
  static std::string CheckContent(const std::string& packID, const engine::ContentBundle& bundle, const std::string& url);
  void DropUnreadableEntry(const std::string& packID, const std::string& url, std::uint32_t version);
  void FailDownload(const std::string& error);
  void ServePending(const std::string& finishedPack, bool succeeded);
  static std::optional<Pending> pending_;
  static int loadGeneration_;    // counts LoadLevel calls
  static int servedGeneration_;  // the last one whose level was handed over
};
