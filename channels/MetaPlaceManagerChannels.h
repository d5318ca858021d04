#pragma once
// The channels MetaPlaceManager raises (the home map), with the record it publishes for each object
// of the current map. MetaPlaceManager takes them in, so they read MetaPlaceManager::On… (and
// MetaPlaceManager::MetaMapObjectInfoStruct) wherever MetaPlaceManager is known; a listener includes
// this header alone and reads them as MetaPlaceManagerChannels::On….
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/base/Channel.h"
#include "engine/base/Ref.h"

class MetaMapObject;

struct MetaPlaceManagerChannels {
  // What the bar and the marks learn of one object of the current map.
  struct MetaMapObjectInfoStruct {
    engine::Ref<MetaMapObject> metaMapObject;  // the next look (its needForUpgrade is the price); empty when finished
    engine::SpriteRef normalObjectSprite;
    engine::SpriteRef maxObjectSprite;
    std::string objectName;

    // Traced as an object: the next look's price, the two sprites' names and the object's name.
    friend void ToTraceValue(engine::TraceWriter& out, const MetaMapObjectInfoStruct& record);
    friend const char* TraceKind(std::type_identity<MetaMapObjectInfoStruct>) { return "home object record"; }
  };

  static inline engine::Channel<std::vector<MetaMapObjectInfoStruct>, bool> OnMetaPlaceUpdated{"MetaPlaceManager.OnMetaPlaceUpdated"};
  static inline engine::Channel<> OnUpdatedAllObjects{"MetaPlaceManager.OnUpdatedAllObjects"};
};
