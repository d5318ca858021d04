#include "home/MetaPlaceManager.h"

#include <algorithm>

#include "channels/BtnMetaUpgradeChannels.h"
#include "channels/BtnUpgradeMapChannels.h"
#include "channels/SkinManagerChannels.h"
#include "channels/UIManagerChannels.h"
#include "economy/SkinManager.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Camera.h"
#include "home/MetaPlaceUpgradeButtons.h"

void ToTraceValue(engine::TraceWriter& out, const MetaPlaceManager::MetaMapObjectInfoStruct& record) {
  const MetaMapObject* next = record.metaMapObject.get();
  auto sprite = [&out](const engine::SpriteRef& sprite) { sprite ? out.Text(sprite->name) : out.Null(); };
  // Keys in the order the trace has always shown them (alphabetical).
  out.BeginObject();
  out.Key("maxObjectSprite");
  sprite(record.maxObjectSprite);
  out.Key("metaMapObject");
  if (next) {
    out.BeginObject();
    out.Key("needForUpgrade");
    ToTraceValue(out, next->needForUpgrade);
    out.End();
  } else {
    out.Null();
  }
  out.Key("normalObjectSprite");
  sprite(record.normalObjectSprite);
  out.Key("objectName");
  out.Text(record.objectName);
  out.End();
}

// Map 1, object 2 gives "metaMapObjectParent12".
std::string MetaPlaceManager::ObjectKey(int map, int object) {
  return "metaMapObjectParent" + std::to_string(map) + std::to_string(object);
}

// ---- Creation ----

void MetaPlaceManager::Awake() {
  currentMetaMapLevel = ReadMapLevel();
  if (currentMetaMapLevel == MapCount()) areAllMapsMax = true;
  subscriptions_.Join<&MetaPlaceManager::OnMenuPanelOpen>(UIManagerChannels::OnMenuPanelOpen, this);
  subscriptions_.Join<&MetaPlaceManager::OnHomeButtonPressed>(UIManagerChannels::OnHomeButtonPressed, this);
  subscriptions_.Join<&MetaPlaceManager::OnUpgradeMetaObjectButtonPressed>(BtnMetaUpgradeChannels::OnUpgradeMetaObjectButtonPressed, this);
  subscriptions_.Join<&MetaPlaceManager::OnUpgradeMapButtonPressed>(BtnUpgradeMapChannels::OnUpgradeMapButtonPressed, this);
  subscriptions_.Join<&MetaPlaceManager::OnNewSkinSelected>(SkinManagerChannels::OnNewSkinSelected, this);
  if (metaPlaceUpgradeButtons) metaPlaceUpgradeButtons->SaveButtons();
  ShowCamera(false);
  LoadMetaSet();
}

// The skin manager loads the worn skin and the money manager the balance before this, being
// created earlier in the scene: the figure and the first faces of the bar read loaded values.
void MetaPlaceManager::Start() {
  UpdateMetaObjects();
  EnableMetaDrifterSkin();
}

void MetaPlaceManager::OnDestroy() {
  if (metaPlaceUpgradeButtons) metaPlaceUpgradeButtons->DestroyButtons();
}

// ---- The model ----

// Above the number of maps reads as every map done, below 0 as the first map; never written back.
std::int32_t MetaPlaceManager::ReadMapLevel() const {
  const std::int32_t stored = runtime().prefs.GetInt(kMapKey, 0);
  // The upper bound is the count, not the last index, since that value means every map is done:
  // with 3 maps a stored 7 reads as 3.
  return std::clamp(stored, 0, MapCount());
}

MetaMap* MetaPlaceManager::CurrentMap() const {
  if (currentMetaMapLevel < 0 || currentMetaMapLevel >= MapCount()) return nullptr;
  return metaMaps[static_cast<std::size_t>(currentMetaMapLevel)].get();
}

void MetaPlaceManager::CloseAllMaps() {
  for (auto& map : metaMaps)
    if (map) map->gameObject().SetActive(false);
}

void MetaPlaceManager::LoadMetaSet() {
  // Closing every map first leaves at most one active, whichever was shown before.
  CloseAllMaps();
  currentMetaMapLevel = ReadMapLevel();
  if (currentMetaMapLevel == MapCount()) {
    areAllMapsMax = true;
    OnUpdatedAllObjects.Raise();
  } else if (!areAllMapsMax) {
    if (MetaMap* map = CurrentMap()) {
      map->gameObject().SetActive(true);
      // The zeros only give the list its size; UpdateMetaObjects has to follow and put the stored
      // looks in before they are used.
      metaMapObjectParent.assign(map->metaMapObjectParents.size(), 0);
    }
  } else {
    OnUpdatedAllObjects.Raise();
  }
}

void MetaPlaceManager::UpdateMetaObjects() {
  if (areAllMapsMax) return;
  MetaMap* map = CurrentMap();
  if (!map) return;
  const auto& objects = map->metaMapObjectParents;
  metaMapObjectParent.resize(objects.size(), 0);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // A missing object gets -1 here, so the clamp below turns whatever is stored for it into -1.
    const int last = objects[i] ? objects[i]->LastLookIndex() : -1;
    const std::int32_t stored = runtime().prefs.GetInt(ObjectKey(currentMetaMapLevel, static_cast<int>(i)), -1);
    // With three looks (last is 2), a stored 9 reads as 2 and a stored -5 as -1.
    metaMapObjectParent[i] = std::clamp(stored, -1, std::max(last, -1));
  }
  // This has to come before CheckForMapUpdate, which compares the currentMapObjectIndex that
  // EnableObject sets here.
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (objects[i]) objects[i]->EnableObject(metaMapObjectParent[i]);
  std::vector<MetaMapObjectInfoStruct> records;
  records.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const MetaMapObjectParent* object = objects[i].get();
    if (!object) {
      // An empty record holds the place, so record i still belongs to object i and to button i.
      records.push_back({});
      continue;
    }
    records.push_back({object->GetNextObjectPrice(metaMapObjectParent[i]), object->objectIcon, object->objectMaxIcon,
                       object->objectName});
  }
  OnMetaPlaceUpdated.Raise(std::move(records), CheckForMapUpdate());
}

// On the last map everything built is "false" too: the bar then shows every object finished and
// no map button.
bool MetaPlaceManager::CheckForMapUpdate() const {
  const MetaMap* map = CurrentMap();
  if (!map) return false;
  // An object without looks has -1 on both sides and counts as finished, as does a missing one.
  for (const auto& object : map->metaMapObjectParents)
    if (object && object->currentMapObjectIndex != object->LastLookIndex()) return false;
  return currentMetaMapLevel != MapCount() - 1;
}

// Without a skin manager the starting skin's figure shows.
void MetaPlaceManager::EnableMetaDrifterSkin() {
  const std::int32_t worn = SkinManager::instance ? SkinManager::instance->GetCurrentSkinIndex() : 0;
  // A worn index beyond the list matches no figure and hides them all.
  for (std::size_t i = 0; i < metaDrifterSkins.size(); ++i)
    if (metaDrifterSkins[i]) metaDrifterSkins[i]->SetActive(static_cast<std::int32_t>(i) == worn);
}

// ---- Camera and place ----

// Every map done has no placement of its own: the camera stays where the last map put it.
void MetaPlaceManager::PlaceCamera() {
  if (!metaMapCam || camLocations.empty()) return;
  // With three placements, level 3 (every map done) uses placement 2. A list shorter than the maps
  // repeats its last placement in the same way.
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(currentMetaMapLevel, 0)), camLocations.size() - 1);
  const Location& location = camLocations[at];
  if (auto* camera = metaMapCam->GetComponent<engine::Camera>()) {
    camera->SetLocalPlacement(location.pos, location.rot);
  } else {
    metaMapCam->transform.localPosition = location.pos;
    metaMapCam->transform.localEulerAngles = location.rot;
  }
}

void MetaPlaceManager::ShowCamera(bool shown) {
  if (metaMapCam) metaMapCam->SetActive(shown);
}

void MetaPlaceManager::ShowPlace(bool shown) {
  if (metaPlace) metaPlace->SetActive(shown);
}

// ---- Channel listeners ----

void MetaPlaceManager::OnMenuPanelOpen() {
  ShowCamera(false);
  ShowPlace(false);
  // Publishing again on each return to the menu lets the listeners compare prices with the present
  // balance.
  UpdateMetaObjects();
}

// Published again: the balance may have changed since the menu opened (a skin bought there), and
// the bar's faces are chosen from the balance at a publication.
void MetaPlaceManager::OnHomeButtonPressed() {
  UpdateMetaObjects();
  PlaceCamera();
  ShowPlace(true);
  ShowCamera(true);
}

// Payment, if any, has happened: the button raised its money channel first.
void MetaPlaceManager::OnUpgradeMetaObjectButtonPressed(int index) {
  if (areAllMapsMax || index < 0 || static_cast<std::size_t>(index) >= metaMapObjectParent.size()) return;
  // From -1, nothing built, the first upgrade reaches look 0. The result must be stored before
  // LoadMetaSet, which refills the list with zeros; UpdateMetaObjects then reads it back.
  const std::int32_t look = ++metaMapObjectParent[static_cast<std::size_t>(index)];
  runtime().prefs.SetInt(ObjectKey(currentMetaMapLevel, index), look);
  LoadMetaSet();
  UpdateMetaObjects();
}

void MetaPlaceManager::OnUpgradeMapButtonPressed() {
  if (areAllMapsMax) return;
  currentMetaMapLevel += 1;
  // Stored before LoadMetaSet, which reads the level from the prefs again and would otherwise
  // return to the finished map.
  runtime().prefs.SetInt(kMapKey, currentMetaMapLevel);
  if (currentMetaMapLevel == MapCount()) areAllMapsMax = true;
  LoadMetaSet();
  UpdateMetaObjects();
  PlaceCamera();
  ShowCamera(true);
}

void MetaPlaceManager::OnNewSkinSelected() { EnableMetaDrifterSkin(); }
