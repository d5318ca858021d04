/*
 * Turns a folder's sprite declarations and checked PNGs into bundle assets, and reads a written
 * bundle back with its read errors turned into faults.
 */
#include "tools/PicturesFile.h"

#include "tools/LevelSourceCompiler.h"
#include "tools/SpritePictures.h"

namespace tools {

PicturesSource PicturesSource::Load(const std::filesystem::path& sourcesDir, const std::filesystem::path& picturesDir,
                                    std::vector<PackFault>& faults) {
  PicturesSource source;
  source.declaredIn = (sourcesDir / "sprites.json").string();
  auto sprites = std::make_shared<const SpriteTable>(LevelSourceCompiler::ReadSprites(sourcesDir / "sprites.json", faults));
  const auto pictures = SpritePictures::Load(*sprites, sourcesDir, picturesDir, faults);
  // The lookup shares ownership of the table, so it keeps working after Load has returned. It
  // answers with a blank Sprite: being non-null is what marks a name as declared.
  source.declared = [sprites](const std::string& name) -> engine::SpriteRef {
    return sprites->count(name) ? std::make_shared<engine::Sprite>() : nullptr;
  };
  for (const auto& [name, data] : *sprites) {
    auto picture = pictures.find(name);
    // SpritePictures has already added the fault for this one; it gets no asset but still counts
    // as declared.
    if (picture == pictures.end()) continue;
    source.assets.push_back({name, "sprite", data, picture->second});
  }
  return source;
}

std::shared_ptr<engine::ContentBundle> ReadPicturesFile(const std::string& bytes, const std::string& file, std::vector<PackFault>& faults) {
  try {
    return engine::ContentBundle::Read(bytes, file);
  } catch (const engine::BundleError& e) {
    faults.push_back(PackFault::Of(e));
  }
  return nullptr;
}

}  // namespace tools
