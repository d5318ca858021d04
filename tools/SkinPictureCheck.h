#pragma once
// The content tool's part of the skins' pictures: the picture each skin's shop button shows. A skin
// source names its picture (its "picture" field), a sprite of SOURCES/hero/sprites.json, drawn as
// SOURCES/hero/art/NAME.svg and rasterised by the build to PICTURES/hero/NAME.png, checked as the
// story's sprites are (SpritePictures). The skins' models file carries each one as the sprite the
// game looks for (SkinModels::PictureName of the model), with its PNG bytes.
#include <filesystem>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "tools/HeroCompiler.h"
#include "tools/PackFault.h"

namespace tools {

// One sprite asset per skin of `hero`, in skin order; faults for a broken sprites file, drawing or
// picture, and for a skin whose picture no sprite of the sprites file declares.
std::vector<engine::BundleAsset> SkinPictureAssets(const HeroSources& hero, const std::filesystem::path& sourcesDir,
                                                   const std::filesystem::path& picturesDir, std::vector<PackFault>& faults);

}  // namespace tools
