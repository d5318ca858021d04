#include "app/GameConfig.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/PackTable.h"

namespace app {

namespace {

using nlohmann::json;

class Reader {
 public:
  Reader(const std::filesystem::path& file, const json& root) : file_(file.string()), root_(root) {}

  [[noreturn]] void Fail(const std::string& field, const std::string& fault) const {
    throw ConfigError(file_ + ": field '" + field + "': " + fault);
  }
  const json& Require(const std::string& field) const {
    if (!root_.contains(field)) Fail(field, "is missing");
    return root_.at(field);
  }
  int Int(const std::string& field, int min) const {
    const json& v = Require(field);
    if (!v.is_number_integer()) Fail(field, "must be a whole number");
    auto n = v.get<long long>();
    if (n < min) Fail(field, "must be at least " + std::to_string(min));
    if (n > 1000000) Fail(field, "must be at most 1000000");
    return static_cast<int>(n);
  }
  float Seconds(const std::string& field) const {
    const json& v = Require(field);
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 60) Fail(field, "must be a number of seconds from 0 to 60");
    return v.get<float>();
  }
  std::string BaseUrl(const std::string& field) const {
    const json& v = Require(field);
    if (!v.is_string()) Fail(field, "must be a text");
    std::string url = v.get<std::string>();
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) Fail(field, "must be an http:// or https:// address");
    if (url.back() != '/') Fail(field, "must end with '/'");
    return url;
  }
  std::vector<LevelPackInfo> Packs(const std::string& field) const {
    const json& v = Require(field);
    if (!v.is_array() || v.empty()) Fail(field, "must be a non-empty list of packs");
    std::vector<LevelPackInfo> out;
    for (size_t i = 0; i < v.size(); ++i) {
      std::string where = field + "[" + std::to_string(i) + "]";
      const json& p = v[i];
      if (!p.is_object()) Fail(where, "must be an object");
      LevelPackInfo info;
      if (!p.contains("id") || !p["id"].is_string() || p["id"].get<std::string>().empty()) Fail(where + ".id", "must be a non-empty text");
      info.id = p["id"].get<std::string>();
      if (!tools::PackTable::IsValidPackId(info.id)) Fail(where + ".id", "must be a plain file name (letters, digits, '.', '_', '-')");
      if (!p.contains("isIncludedInBuilt") || !p["isIncludedInBuilt"].is_boolean()) Fail(where + ".isIncludedInBuilt", "must be true or false");
      info.isIncludedInBuilt = p["isIncludedInBuilt"].get<bool>();
      if (!p.contains("levels") || !p["levels"].is_array()) Fail(where + ".levels", "must be a list of level numbers");
      for (auto& n : p["levels"]) {
        if (!n.is_number_integer() || n.get<long long>() < 1 || n.get<long long>() > 1000000) Fail(where + ".levels", "must hold level numbers from 1");
        info.levels.push_back(n.get<int>());
      }
      out.push_back(std::move(info));
    }
    return out;
  }

 private:
  std::string file_;
  const json& root_;
};

bool Listed(const std::vector<LevelPackInfo>& packs, int level) {
  return std::any_of(packs.begin(), packs.end(), [&](auto& p) {
    return std::find(p.levels.begin(), p.levels.end(), level) != p.levels.end();
  });
}

}  // namespace

GameConfig GameConfig::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError(file.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  json root;
  try {
    root = json::parse(text.str());
  } catch (const json::parse_error& e) {
    throw ConfigError(file.string() + ": not valid JSON: " + e.what());
  }
  if (!root.is_object()) throw ConfigError(file.string() + ": must hold a JSON object");
  Reader r(file, root);
  GameConfig c;
  c.totalNumberOfLevels = r.Int("totalNumberOfLevels", 1);
  c.LevelPackInfos = r.Packs("LevelPackInfos");
  c.levelPackServerUrl = r.BaseUrl("levelPackServerUrl");
  c.localTestServerUrl = r.BaseUrl("localTestServerUrl");
  c.startTransitionDuration = r.Seconds("startTransitionDuration");
  c.stopTransitionDuration = r.Seconds("stopTransitionDuration");
  c.stageMarks = r.Int("stageMarks", 1);
  // The levels asked for by number (every one, and the first of each group fetched in advance)
  // must have a pack, or the game would wait for ever on the download panel.
  for (int level = 1; level <= c.totalNumberOfLevels; ++level)
    if (!Listed(c.LevelPackInfos, level)) r.Fail("LevelPackInfos", "level " + std::to_string(level) + " is in no pack");
  for (int level : {11, 21, 31, 41})
    if (!Listed(c.LevelPackInfos, level)) r.Fail("LevelPackInfos", "level " + std::to_string(level) + " (fetched in advance) is in no pack");
  return c;
}

}  // namespace app
