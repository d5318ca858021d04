/*
 * Matches each skin with the sprite its source names and makes an asset of the sprite's data and
 * checked PNG. The sprites file and pictures are loaded once, then the skins are taken in order. A
 * skin whose picture is undeclared or refused adds no asset, so the result can be shorter than the
 * skin list.
 */
#include "tools/SkinPictureCheck.h"

#include "economy/SkinModels.h"
#include "engine/base/FieldReader.h"
#include "tools/LevelSourceCompiler.h"
#include "tools/SpritePictures.h"

namespace tools {

std::vector<engine::BundleAsset> SkinPictureAssets(const HeroSources& hero, const std::filesystem::path& sourcesDir,
                                                   const std::filesystem::path& picturesDir, std::vector<PackFault>& faults) {
  const std::filesystem::path spritesFile = sourcesDir / "sprites.json";
  const SpriteTable sprites = LevelSourceCompiler::ReadSprites(spritesFile, faults);
  const auto pictures = SpritePictures::Load(sprites, sourcesDir, picturesDir, faults);
  std::vector<engine::BundleAsset> assets;
  for (std::size_t i = 0; i < hero.skins.size(); ++i) {
    // The lists of skins, pictures and skin files share one index and must be equally long.
    const std::string& picture = hero.pictures.at(i);
    auto declared = sprites.find(picture);
    if (declared == sprites.end()) {
      faults.push_back({hero.skinFiles.at(i), "-", "picture", "'" + engine::Excerpt(picture) + "' is not a sprite of " + spritesFile.string()});
      continue;
    }
    auto png = pictures.find(picture);
    if (png == pictures.end()) continue;  // SpritePictures has said what is wrong with it
    // The asset is named after the model, so two skins naming the same picture each get their own.
    assets.push_back({SkinModels::PictureName(hero.skins[i]), "sprite", declared->second, png->second});
  }
  return assets;
}

}  // namespace tools
