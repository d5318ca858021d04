#pragma once
// The home: a sequence of maps shown one at a time, each a set of objects raised look by look with
// money or adverts. This manager keeps that model, owns the stored progress ("metaMapLevel", and
// "metaMapObjectParent" + map + object for every look reached, both in decimal with no separator:
// stored progress relies on that exact form), shows the current map at its looks, places the home
// camera for the map, dresses the home figure in the worn skin, and after every change publishes
// one record per object of the current map for the upgrade bar and the home marks. It makes the
// bar join its two channels on its own creation (the bar sits in a panel that wakes late) and
// leave them on its destruction.
//
// Deliberate departures, all about values outside what the content holds now: a stored map beyond
// the last reads as every map done and one below 0 as map 0; a stored look beyond an object's last
// reads as its last and one below -1 as none; nothing is written back. Every map done leaves the
// camera at the last map's placement. Upgrade raises that name no object, or come when every map is
// done, change nothing.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "channels/MetaPlaceManagerChannels.h"
#include "core/Subscriptions.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "home/MetaMap.h"
#include "home/MetaMapObject.h"

class MetaPlaceUpgradeButtons;

class MetaPlaceManager : public engine::Component, public MetaPlaceManagerChannels {
 public:
  // One camera placement per map: local position, and local rotation as Euler angles in degrees.
  struct Location {
    engine::Vec3 pos;
    engine::Vec3 rot;
  };

  engine::Ref<engine::GameObject> metaPlace;                       // set in the scene
  engine::Ref<MetaPlaceUpgradeButtons> metaPlaceUpgradeButtons;    // set in the scene
  engine::Ref<engine::GameObject> homePanel;  // the screen's panel that holds the bar and the map button; set in the scene
  std::vector<engine::Ref<MetaMap>> metaMaps;                      // set in the scene
  engine::Ref<engine::GameObject> metaMapCam;                      // set in the scene
  std::vector<Location> camLocations;                              // set in the scene, one per map
  std::vector<engine::Ref<engine::GameObject>> metaDrifterSkins;   // set in the scene, one per skin
  std::int32_t currentMetaMapLevel = 0;
  std::vector<std::int32_t> metaMapObjectParent;
  bool areAllMapsMax = false;

  // The stored key of one object's reached look: "metaMapObjectParent" + map + object.
  static std::string ObjectKey(int map, int object);
  static constexpr const char* kMapKey = "metaMapLevel";

  void LoadMetaSet();
  void UpdateMetaObjects();
  bool CheckForMapUpdate() const;
  void EnableMetaDrifterSkin();
  void CloseAllMaps();

  // Channel listeners.
  void OnMenuPanelOpen();
  void OnHomeButtonPressed();
  void OnUpgradeMetaObjectButtonPressed(int index);
  void OnUpgradeMapButtonPressed();
  void OnNewSkinSelected();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int MapCount() const { return static_cast<int>(metaMaps.size()); }
  MetaMap* CurrentMap() const;
  std::int32_t ReadMapLevel() const;
  void PlaceCamera();
  void ShowCamera(bool shown);
  void ShowPlace(bool shown);

  core::Subscriptions subscriptions_{*this};
};
