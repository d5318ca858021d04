#include "tools/HomeCheck.h"

#include <fstream>
#include <sstream>

#include "engine/base/Base64.h"
#include "tools/LevelSourceCompiler.h"
#include "tools/SpritePictures.h"

namespace tools {

namespace {

std::vector<PackFault> TableFaults(const std::string& origin, const std::vector<HomeContent::Fault>& found) {
  std::vector<PackFault> faults;
  for (const HomeContent::Fault& f : found) faults.push_back(PackFault::OfTable({origin, f.field, f.what}));
  return faults;
}

}  // namespace

std::optional<HomeContent> CheckHome(const std::filesystem::path& configFile, std::vector<PackFault>& faults) {
  const std::string origin = configFile.string();
  try {
    std::ifstream in(configFile, std::ios::binary);
    if (!in) return std::nullopt;  // the pack table's reader has said so already
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json root = engine::ParseStrictJson(text.str(), origin);
    if (!root.is_object() || !root.contains("home")) return std::nullopt;
    engine::FieldReader config(root, origin);
    HomeContent home = HomeContent::ReadShape(config);
    for (PackFault& f : TableFaults(origin, home.Faults())) faults.push_back(std::move(f));
    return home;
  } catch (const engine::FieldError& e) {
    // A document the parser refuses is the pack table's fault to report; a bad home section is ours.
    if (e.field.rfind("home", 0) == 0) faults.push_back(PackFault::OfTable(e));
  }
  return std::nullopt;
}

std::vector<engine::BundleAsset> HomePictureAssets(const HomeContent& home, const std::filesystem::path& configFile,
                                                   const std::filesystem::path& sourcesDir, const std::filesystem::path& picturesDir,
                                                   std::vector<PackFault>& faults) {
  const SpriteTable sprites = LevelSourceCompiler::ReadSprites(sourcesDir / "sprites.json", faults);
  const auto pictures = SpritePictures::Load(sprites, sourcesDir, picturesDir, faults);
  // Named but not declared; a declared sprite whose drawing is at fault has its own line already.
  HomeContent named = home;
  const std::string declaredIn = (sourcesDir / "sprites.json").string();
  for (PackFault& f : TableFaults(configFile.string(), named.TakePictures([&](const std::string& name) -> engine::SpriteRef {
                                    return sprites.count(name) ? std::make_shared<engine::Sprite>() : nullptr;
                                  }, declaredIn)))
    faults.push_back(std::move(f));
  std::vector<engine::BundleAsset> assets;
  for (const auto& [name, data] : sprites) {
    auto picture = pictures.find(name);
    if (picture == pictures.end()) continue;
    nlohmann::json sprite = data;
    sprite["png"] = engine::Base64::Encode(picture->second);
    assets.push_back({name, "sprite", std::move(sprite)});
  }
  return assets;
}

std::vector<PackFault> CheckHomePictures(const std::string& bytes, const std::string& file, const HomeContent& home) {
  std::shared_ptr<engine::ContentBundle> pictures;
  try {
    pictures = engine::ContentBundle::Read(bytes, file);
  } catch (const engine::BundleError& e) {
    return {PackFault::Of(e)};
  }
  HomeContent taken = home;
  std::vector<PackFault> faults;
  for (const HomeContent::Fault& f : taken.TakePictures(pictures->SpriteFinder(), file)) faults.push_back({file, "-", f.field, f.what});
  return faults;
}

}  // namespace tools
