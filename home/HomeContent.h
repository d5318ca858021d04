#pragma once
// The home's content, the "home" section of assets/game.json: the maps in order, each a list of
// objects (name, button pictures, place in the map, looks with their prices and pictures), one
// camera placement per map, the pictures of the map button, the number of buttons the upgrade bar
// holds, the home figure's models, one per skin in catalogue order, and the built-in file that
// carries the pictures. The game's builder and the content tool read it with the same code, so
// content one of them accepts the other accepts too.
//
//   "home": {
//     "buttons": 6,
//     "picturesFile": "home",
//     "mapButton": {"upgradeWithMoney": PICTURE, "upgradeWithAd": PICTURE},
//     "figures": ["street clothes", ...],
//     "camLocations": [{"pos": [x, y, z], "rot": [x, y, z]}, ...],
//     "maps": [{"ground": PICTURE (optional),
//               "objects": [{"name": "Bench", "icon": PICTURE, "maxIcon": PICTURE, "position": [x, y, z],
//                            "looks": [{"price": 50, "picture": PICTURE}, ...]}, ...]}, ...]
//   }
//   PICTURE = the name of a sprite of the pictures file ("bench-1")
//
// Every picture is named here and carried by `picturesFile`, a content bundle among the app's
// built-in files (the content tool makes it from story/home). Read() gives sprites that hold only
// their names; TakePictures() fills them from the bundle, so a look shows at its picture's size
// (its pixels are the place's units).
//
// Read() checks the shape (kinds, ranges, no unknown keys) and then the rules of Faults(), and
// throws FieldError naming the field for the first fault. The rules: at least one map; as many
// camera placements as maps; no map without objects; no object without looks; no map with more
// objects than the bar has buttons (such a map could never be completed); and no two objects
// writing the same stored key (the key joins map and object numbers without a separator, so map 1
// object 11 and map 11 object 1 would share one).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/base/FieldReader.h"
#include "engine/base/Math.h"
#include "home/MetaPlaceManager.h"

struct HomeContent {
  struct Look {
    int price = 0;
    engine::Sprite picture;  // drawn at its pixel size, in the place's units
  };
  struct Object {
    std::string name;
    engine::Sprite icon;
    engine::Sprite maxIcon;
    engine::Vec3 position;
    std::vector<Look> looks;
  };
  struct Map {
    std::vector<Object> objects;
    engine::Sprite ground;  // drawn behind the objects; no name: none
  };
  struct Fault {
    std::string field;  // from the file's top: "home.maps[1].objects"
    std::string what;
  };

  int buttons = 0;
  std::string picturesFile = "home";
  engine::Sprite upgradeWithMoney;
  engine::Sprite upgradeWithAd;
  std::vector<std::string> figures;
  std::vector<MetaPlaceManager::Location> camLocations;
  std::vector<Map> maps;

  // The section "home" of `game`, shape and rules; throws FieldError for the first fault.
  static HomeContent Read(engine::FieldReader& game);
  // The shape only: what the content tool reads before it lists every rule broken.
  static HomeContent ReadShape(engine::FieldReader& game);
  // Every rule the content breaks, in file order.
  std::vector<Fault> Faults() const;
  // Every stored key the home can write, with the field that writes it: "metaMapLevel" first, then
  // one per object of every map, in file order (duplicates included).
  std::vector<std::pair<std::string, std::string>> KeysWritten() const;
  // Every picture the home names, with the field that names it, in file order.
  std::vector<std::pair<std::string, std::string>> PicturesNamed() const;
  // Replaces every named picture by the sprite `find` gives for its name; a fault for each name it
  // gives none for, the picture left as it was. `source` says where the pictures were looked for.
  std::vector<Fault> TakePictures(const std::function<engine::SpriteRef(const std::string&)>& find, const std::string& source);
  // The largest number of objects in one map.
  std::size_t LargestMap() const;
};
