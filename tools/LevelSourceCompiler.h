#pragma once
// Level sources are the hand-written JSON files a writer edits (format: docs/level-sources.md): a
// level's stages with their texts and a short description of each scene. The compiler expands them
// into the assets of a content bundle: one scene template per timeline, with the timeline player,
// the end-of-timeline hook and the end signal added, so writers never write signals by hand; and
// the "Level N" asset naming them.
//
// Call RegisterContentComponents() and RegisterSkinContentComponents() first: every template is checked against the component and
// signal registries here, so a fault is reported against the source file rather than the pack.
// Sources are read as strictly as packs: a misspelt key, a repeated key or a number out of range is
// a fault naming the file and the field.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "tools/HeroCompiler.h"
#include "tools/PackFault.h"
#include "tools/StoryCheck.h"

namespace tools {

using SpriteTable = std::map<std::string, nlohmann::json>;  // sprite name -> sprite asset data

// A sprite drawn at a scale (sprites.json's `scale`): its picture is rasterised at the scaled size,
// which the table's (the pack's) sprite declares, and every prop showing it is drawn grown about
// its feet (DrawnBox). `listed` is sprites.json's width and height, the size its drawing declares.
struct SpriteScale {
  float scale = 1;
  std::pair<int, int> listed;
};
using SpriteScales = std::map<std::string, SpriteScale>;

struct CompiledLevel {
  int number = 0;
  std::string sourceFile;
  std::vector<engine::BundleAsset> assets;  // the level's templates in stage order, then "Level N"
  std::set<std::string> sprites;            // names of the sprites those assets use
  bool hero = false;                        // a scene shows the hero (the pack carries his meshes)
  nlohmann::json source;                    // as written, for the checks a pack cannot carry (StoryCheck)
};

struct LevelSources {
  std::map<int, CompiledLevel> levels;
  SpriteTable sprites;
  SpriteRoles roles;  // every sprite: whether it draws a person or a place, and the names captions give it
  SpriteScales scales;  // the sprites drawn at a scale
  std::map<std::string, std::string> pictures;  // sprite name -> PNG bytes (SpritePictures::Load)
  HeroSources hero;  // dir/hero: the hero every scene may show, and the skins' models
};

class LevelSourceCompiler {
 public:
  // Reads dir/sprites.json, the hero's sources under dir/hero (HeroCompiler) and every
  // dir/levels/*.json (in file-name order). Each fault names its file; a level source with a fault
  // is left out of the result.
  static LevelSources CompileDirectory(const std::filesystem::path& dir, std::vector<PackFault>& faults);
  // One parsed level source. Throws engine::FieldError with `origin` and the path inside the source.
  // Without `hero` (his sources are faulty) the scenes are compiled without him.
  // With `scales`, props of those sprites are drawn grown about their feet.
  static CompiledLevel CompileLevel(const nlohmann::json& source, const SpriteTable& sprites,
                                    const std::string& origin = "level source", const HeroFigure* hero = nullptr,
                                    const SpriteScales* scales = nullptr);
  static std::string LevelAssetName(int level) { return "Level " + std::to_string(level); }
  // A sprites file (name -> width, height, color), each sprite checked on its own: one fault per
  // bad entry, the good ones kept. With `roles`, a sprite may also say it draws a person
  // (`"person": ["Mira"]`) or a place (`"place": ["station"]`), with the names a caption gives it,
  // more words naming it (`"aliases": ["roll"]`) and words of its name a caption uses plainly
  // (`"notNames": ["day"]`); those fields stay out of the table (a pack's sprite carries only its
  // picture's terms). With `scales`, a sprite that is not a place may give a `scale` (0.1 to 10, in
  // hundredths): the table's sprite then declares the scaled size (ScaledPixels), the size its
  // picture is drawn at.
  static SpriteTable ReadSprites(const std::filesystem::path& file, std::vector<PackFault>& faults, SpriteRoles* roles = nullptr,
                                 SpriteScales* scales = nullptr);
  // A listed size in pixels at `scale`, rounded half up to whole pixels, as the build rasterises
  // it (cmake/Packs.cmake computes the same from the scale's hundredths).
  static int ScaledPixels(int listed, double scale);
};

}  // namespace tools
