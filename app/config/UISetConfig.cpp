/*
 * Reads one sliding set, two positions and a move time, from the object under the key its caller
 * names, so several sections share the same format.
 */
#include "app/config/UISetConfig.h"

#include <nlohmann/json.hpp>

#include "engine/base/FieldReader.h"

namespace app {

namespace {

engine::Vec2 Point(engine::FieldReader& set, const std::string& key) {
  const nlohmann::json& v = set.Require(key);
  // The size is checked before v[0] and v[1] are used, because indexing a const json array has no
  // bounds check.
  if (!v.is_array() || v.size() != 2) set.Fail(key, "must be a list of two numbers [x, y]");
  // The index is added to the path, so a bad y is reported at "enabledAnchorPos[1]" within its
  // set.
  const std::string path = set.PathOf(key);
  const auto x = engine::FieldReader::RangedNumber(v[0], -100000, 100000, set.origin(), path + "[0]");
  const auto y = engine::FieldReader::RangedNumber(v[1], -100000, 100000, set.origin(), path + "[1]");
  return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

UISetConfig UISetConfig::Read(engine::FieldReader& section, const std::string& key) {
  engine::FieldReader set = section.Object(key);
  UISetConfig c;
  c.enabledAnchorPos = Point(set, "enabledAnchorPos");
  c.disabledAnchorPos = Point(set, "disabledAnchorPos");
  c.moveTime = static_cast<float>(set.Number("moveTime", 0, 60));
  set.Finish();
  return c;
}

}  // namespace app
