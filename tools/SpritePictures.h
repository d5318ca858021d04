#pragma once
// The pictures of the sprites that level sources name. Every sprite NAME of sprites.json is drawn as
// an SVG, SOURCES/art/NAME.svg, whose root declares the sprite's width and height, and the build
// rasterises it (rsvg-convert, cmake/Packs.cmake) to PICTURES/NAME.png at that size. The packs carry
// those PNG bytes, so a pack is complete wherever it is downloaded.
//
// Load refuses, one fault per sprite and file: a missing SVG, an SVG whose root does not declare the
// sprite's size, a missing PNG, a PNG that is not sound (engine::PngFile) and a PNG of another size,
// so a stale or hand-made picture never reaches a pack.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/LevelSourceCompiler.h"
#include "tools/PackFault.h"

namespace tools {

class SpritePictures {
 public:
  // Fills sources.pictures for every sprite of sources.sprites that passes.
  static void Load(LevelSources& sources, const std::filesystem::path& sourcesDir, const std::filesystem::path& picturesDir,
                   std::vector<PackFault>& faults);
  // The same for any sprites file's table: the PNG bytes of every sprite that passes, by name, its
  // drawing at SOURCES/art/NAME.svg and its picture at PICTURES/NAME.png.
  // A sprite of `scales` has its drawing declare its listed size and its picture the table's (scaled) one.
  static std::map<std::string, std::string> Load(const SpriteTable& sprites, const std::filesystem::path& sourcesDir,
                                                 const std::filesystem::path& picturesDir, std::vector<PackFault>& faults,
                                                 const SpriteScales* scales = nullptr);
  // The size the root <svg> element declares in its width and height attributes (whole pixels, an
  // optional "px"); nothing and a fault otherwise.
  static std::optional<std::pair<int, int>> SvgSize(const std::string& text, std::string& fault);
};

}  // namespace tools
