/*
 * Reads the home screen's content from JSON and checks that it fits together. ReadShape checks
 * values one at a time and throws at the first bad one; Faults then compares the parts with each
 * other and collects everything it finds, and Read is the two in sequence. Pictures come out of
 * reading as bare names: PicturesNamed lists them, and TakePictures swaps in the sprites that a
 * lookup supplies. The field paths made by MapField and ObjectField tie each reported fault to its
 * place in the JSON.
 */
#include "home/HomeContent.h"

#include <algorithm>
#include <map>

namespace {

constexpr double kFar = 100000;  // positions and angles, in either direction
constexpr int kMostButtons = 64;

// The range check bounds the numbers before they are narrowed to float, so the cast can lose
// precision but not overflow.
engine::Vec3 ReadVec3(engine::FieldReader& r, const std::string& key) {
  auto v = r.Numbers(key, 3, -kFar, kFar);
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

std::string NonEmptyText(engine::FieldReader& r, const std::string& key) {
  std::string text = r.Text(key);
  if (text.empty()) r.Fail(key, "must not be empty");
  return text;
}

// A picture by name; its size, colour and pixels come with TakePictures.
engine::Sprite ReadPicture(engine::FieldReader& r, const std::string& key) {
  engine::Sprite sprite;
  sprite.name = NonEmptyText(r, key);
  return sprite;
}

HomeContent::Object ReadObject(engine::FieldReader& r) {
  HomeContent::Object object;
  object.name = NonEmptyText(r, "name");
  object.icon = ReadPicture(r, "icon");
  object.maxIcon = ReadPicture(r, "maxIcon");
  object.position = ReadVec3(r, "position");
  // The order of the looks is kept as written. An empty list passes here and is reported by
  // Faults.
  r.Objects("looks", [&](engine::FieldReader& look, std::size_t) {
    HomeContent::Look l;
    // The upper limit of 1000000 also ensures that the cast to int loses nothing.
    l.price = static_cast<int>(look.Int("price", 0, 1000000));
    l.picture = ReadPicture(look, "picture");
    object.looks.push_back(l);
  });
  return object;
}

std::string MapField(std::size_t m) { return "home.maps[" + std::to_string(m) + "]"; }
std::string ObjectField(std::size_t m, std::size_t i) { return MapField(m) + ".objects[" + std::to_string(i) + "]"; }

}  // namespace

// Leaves relations between fields unchecked, such as one camera placement per map, so a caller
// that uses this instead of Read must call Faults itself. The game reader is not finished here,
// since it may hold other fields; that stays with the caller.
HomeContent HomeContent::ReadShape(engine::FieldReader& game) {
  engine::FieldReader home = game.Object("home");
  HomeContent c;
  c.buttons = static_cast<int>(home.Int("buttons", 1, kMostButtons));
  c.picturesFile = home.Text("picturesFile");
  if (!engine::IsPlainFileName(c.picturesFile))
    home.Fail("picturesFile", "'" + engine::Excerpt(c.picturesFile) + "' is not a plain file name ([A-Za-z0-9._-]+, not starting with '.')");
  {
    // The readers obtained through Object, this one and home, each get their own Finish call here,
    // whereas the callbacks given to Objects make none.
    engine::FieldReader mapButton = home.Object("mapButton");
    c.upgradeWithMoney = ReadPicture(mapButton, "upgradeWithMoney");
    c.upgradeWithAd = ReadPicture(mapButton, "upgradeWithAd");
    mapButton.Finish();
  }
  home.List("figures", [&](const nlohmann::json& v, const std::string& path) {
    // The type is tested first because get would throw the json library's own error on a
    // non-string, without the field's path.
    if (!v.is_string() || v.get<std::string>().empty())
      throw engine::FieldError(home.origin(), path, "must be a model's name (a non-empty text)");
    c.figures.push_back(v.get<std::string>());
  });
  if (c.figures.empty()) home.Fail("figures", "must name at least one model (one per skin)");
  home.Objects("camLocations", [&](engine::FieldReader& r, std::size_t) {
    c.camLocations.push_back({ReadVec3(r, "pos"), ReadVec3(r, "rot")});
  });
  home.Objects("maps", [&](engine::FieldReader& map, std::size_t) {
    Map m;
    // A map without a ground keeps a sprite with an empty name, and EachPicture takes that empty
    // name to mean there is no picture.
    if (map.Has("ground")) m.ground = ReadPicture(map, "ground");
    map.Objects("objects", [&](engine::FieldReader& object, std::size_t) { m.objects.push_back(ReadObject(object)); });
    c.maps.push_back(std::move(m));
  });
  home.Finish();
  return c;
}

HomeContent HomeContent::Read(engine::FieldReader& game) {
  HomeContent c = ReadShape(game);
  // An exception carries one fault, so the first in the order of Faults is thrown and the others
  // are dropped; call Faults directly to see them all.
  if (auto faults = c.Faults(); !faults.empty()) throw engine::FieldError(game.origin(), faults[0].field, faults[0].what);
  return c;
}

namespace {

// Every picture field of the content, with its field name, in file order.
template <class Home, class Visit>
void EachPicture(Home& home, Visit visit) {
  // Home is deduced as const from PicturesNamed and as mutable from TakePictures, so a single walk
  // serves both listing and replacing. A new picture field must be added here, or it would be
  // neither listed nor given its pixels.
  visit(home.upgradeWithMoney, "home.mapButton.upgradeWithMoney");
  visit(home.upgradeWithAd, "home.mapButton.upgradeWithAd");
  for (std::size_t m = 0; m < home.maps.size(); ++m) {
    if (!home.maps[m].ground.name.empty()) visit(home.maps[m].ground, MapField(m) + ".ground");
    for (std::size_t i = 0; i < home.maps[m].objects.size(); ++i) {
      auto& object = home.maps[m].objects[i];
      const std::string field = ObjectField(m, i);
      visit(object.icon, field + ".icon");
      visit(object.maxIcon, field + ".maxIcon");
      for (std::size_t k = 0; k < object.looks.size(); ++k)
        visit(object.looks[k].picture, field + ".looks[" + std::to_string(k) + "].picture");
    }
  }
}

}  // namespace

// Gives one entry per field, so a picture used in three places appears three times, each with its
// own path.
std::vector<std::pair<std::string, std::string>> HomeContent::PicturesNamed() const {
  std::vector<std::pair<std::string, std::string>> named;
  EachPicture(*this, [&](const engine::Sprite& s, const std::string& field) { named.emplace_back(s.name, field); });
  return named;
}

// Run this after reading, while the sprites still carry the names from the JSON. A found sprite is
// assigned over the whole placeholder, name included. One that is missing leaves its placeholder
// as it was and adds a fault, and the walk goes on, so a single call reports every missing
// picture.
std::vector<HomeContent::Fault> HomeContent::TakePictures(const std::function<engine::SpriteRef(const std::string&)>& find,
                                                          const std::string& source) {
  std::vector<Fault> faults;
  EachPicture(*this, [&](engine::Sprite& s, const std::string& field) {
    if (engine::SpriteRef found = find(s.name))
      s = *found;
    else
      faults.push_back({field, "names the picture '" + engine::Excerpt(s.name) + "', which " + source + " does not hold"});
  });
  return faults;
}

// Zero when there are no maps.
std::size_t HomeContent::LargestMap() const {
  std::size_t largest = 0;
  for (const Map& map : maps) largest = std::max(largest, map.objects.size());
  return largest;
}

// Lists the key for the current map first, then one key per object in map order. Duplicates are
// kept on purpose, as Faults finds clashes by meeting the same key twice.
std::vector<std::pair<std::string, std::string>> HomeContent::KeysWritten() const {
  std::vector<std::pair<std::string, std::string>> keys{{MetaPlaceManager::kMapKey, "home.maps"}};
  for (std::size_t m = 0; m < maps.size(); ++m)
    for (std::size_t i = 0; i < maps[m].objects.size(); ++i)
      keys.emplace_back(MetaPlaceManager::ObjectKey(static_cast<int>(m), static_cast<int>(i)), ObjectField(m, i));
  return keys;
}

std::vector<HomeContent::Fault> HomeContent::Faults() const {
  std::vector<Fault> faults;
  if (maps.empty()) faults.push_back({"home.maps", "the home needs at least one map"});
  if (camLocations.size() != maps.size())
    faults.push_back({"home.camLocations", "holds " + std::to_string(camLocations.size()) + " camera placements for " +
                                               std::to_string(maps.size()) + " maps; give one per map, in map order"});
  for (std::size_t m = 0; m < maps.size(); ++m) {
    const auto& objects = maps[m].objects;
    if (objects.empty()) faults.push_back({MapField(m) + ".objects", "a map needs at least one object"});
    // The cast is sound for content from ReadShape, which holds buttons to 1..64; a negative count
    // would turn into a huge limit.
    if (objects.size() > static_cast<std::size_t>(buttons))
      faults.push_back({MapField(m) + ".objects", "holds " + std::to_string(objects.size()) + " objects but the bar has " +
                                                      std::to_string(buttons) + " buttons (home.buttons); the map could never be completed"});
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (objects[i].looks.empty()) faults.push_back({ObjectField(m, i) + ".looks", "an object needs at least one look"});
  }
  // Remembers the first field to write each key. Since the two numbers are joined without a
  // separator, map 1 object 11 and map 11 object 1 both end in 111; emplace then refuses the
  // second, and it->second names the earlier field for the message. With fewer than 10 maps the
  // first digit is always the whole map number, so no two can meet.
  std::map<std::string, std::string> writer;
  for (const auto& [key, field] : KeysWritten()) {
    auto [it, fresh] = writer.emplace(key, field);
    if (!fresh)
      faults.push_back({field, "writes the stored key " + key + ", as " + it->second +
                                   " does (map and object numbers run together in the key: keep fewer than 10 maps, or fewer than 10 objects in every map)"});
  }
  return faults;
}
