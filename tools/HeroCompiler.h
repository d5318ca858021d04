#pragma once
// The hero's sources (format: docs/hero-sources.md) compiled into content: the hero as every scene
// that shows him carries him (a 2D rig of named bones, five part meshes weighted to them, the
// AnimationSkinLoader that dresses him, and the bone swings of his walk and his idle), and the
// skins' source models, the file the game reads from its built-in files.
//
//   DIR/hero/hero.json          the rig, the size, the hero's own parts and motions
//   DIR/hero/skins/*.json       one skin's model each: its name, its rig's naming, its parts
//
// The authoring step AnimationSkinLoader::LoadSkinnedMeshes runs here, on a copy of the hero made
// from what was compiled, and its five targets are written into the loader's fields; a part it
// cannot find is a fault (a missing target). Faults name the source file and the field; a source
// with a fault is left out.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "tools/PackFault.h"

namespace tools {

// One bone of the rig, parents before children.
struct HeroBone {
  std::string name;
  int parent = -1;       // index into the rig, -1 for the root
  float x = 0, y = 0;    // from the parent (the root: from the figure's centre)
  float modelX = 0, modelY = 0;  // from the figure's centre, at rest
};

// A convex polygon moved by one bone.
struct HeroPiece {
  int bone = 0;
  std::vector<std::pair<float, float>> points;  // in the figure's space: from its centre, y up
  std::optional<engine::Color> color;  // its own flat colour (a face's ink), drawn without an outline
};

struct HeroPart {
  engine::Color color;
  std::vector<HeroPiece> pieces;
};

// A bone's swing about z: `angle` degrees each way, over one period.
struct HeroSwing {
  int bone = 0;
  float angle = 0;
};
struct HeroMotion {
  double period = 1;
  std::vector<HeroSwing> swings;
};

// A face's look: bones (brows) turned to `angle` and held for a scene, and the face's own drawing
// (eyes and mouth) swapped for the look's. kNone is his plain face, the one he wears unless a scene
// gives him a mood.
enum class HeroMood { kNone, kWorried, kHappy, kSad };

struct HeroFigure {
  static constexpr const char* kParts[5] = {"cap", "head", "body", "trousers", "shoes"};
  static constexpr const char* kPartObjects[5] = {"Cap", "Head", "Body", "Trousers", "Shoes"};
  // By HeroMood: the keys of hero.json's `faces` and the objects that draw them. None of these
  // names holds a part's name fragment ("cap", "head", ...), so the skin loader's authoring step
  // never takes a face for a part, and no skin re-dresses one.
  static constexpr const char* kFaces[4] = {"neutral", "worried", "happy", "sad"};
  static constexpr const char* kFaceObjects[4] = {"FaceNeutral", "FaceWorried", "FaceHappy", "FaceSad"};

  std::string sourceFile;
  std::vector<HeroBone> rig;
  float width = 140, height = 320;  // his rectangle in his own points
  float scale = 1;                  // how many stage pixels a point is drawn at in a scene
  std::optional<HeroPart> parts[5];  // the hero's own; a missing one leaves him without it
  HeroMotion walk, idle;
  std::vector<HeroSwing> moods[4];  // by HeroMood: the face bones' turns (none for kNone)
  // By HeroMood: the face drawn for each look (eyes, mouth), each its own mesh and object; only the
  // plain one (kNone) shows unless a scene's mood swaps it. None at all: his face is his parts'.
  std::optional<HeroPart> faces[4];
  // The loader's five targets as LoadSkinnedMeshes found them on the compiled hero, paths below
  // the hero's root ("Cap"); empty where it found none.
  std::string targets[5];

  // The hero's mesh assets ("Hero cap", ...), in part order.
  std::vector<engine::BundleAsset> Meshes() const;
  // The hero as an object of a scene's template: named `Hero`, at `at` ([x, y]) in its parent's
  // middle; every path inside it starts with `prefix` ("Hero/"; "" for the hero on his own).
  nlohmann::json Node(const nlohmann::json& at, const std::string& prefix) const;
  // Curve tracks of his bones over `duration`: the walk when he moves, the idle when he stands.
  nlohmann::json Curves(bool walking, double duration, const std::string& prefix) const;
  // The curves that give his face `mood` over a scene: each bone turned within its first
  // 0.3 s (or the whole scene, if shorter) and held.
  nlohmann::json MoodCurves(HeroMood mood, double duration, const std::string& prefix) const;
  // The activation tracks that swap his plain face for `mood`'s drawing over the whole scene (none
  // when the mood has no drawing of its own: the plain face stays).
  nlohmann::json MoodActivations(HeroMood mood, double duration, const std::string& prefix) const;
};

struct HeroSources {
  std::optional<HeroFigure> hero;
  std::vector<std::string> skins;               // model names, in file-name order
  std::vector<std::string> pictures;            // each skin's picture: a sprite of DIR/hero/sprites.json
  std::vector<std::string> skinFiles;           // each skin's source file
  std::vector<engine::BundleAsset> skinAssets;  // the models file: every skin's meshes, then its template
};

class HeroCompiler {
 public:
  // Reads dir/hero/hero.json and dir/hero/skins/*.json.
  static HeroSources CompileDirectory(const std::filesystem::path& dir, std::vector<PackFault>& faults);
  // One hero source; throws engine::FieldError naming `origin` and the field.
  static HeroFigure CompileHero(const nlohmann::json& source, const std::string& origin);
  // One skin source, on the hero's rig: its model name, its picture's sprite and assets (meshes,
  // then the template).
  static std::vector<engine::BundleAsset> CompileSkin(const nlohmann::json& source, const HeroFigure& hero, const std::string& origin,
                                                      std::string& name, std::string& picture);
  // The hero on his own (root `Hero`), as the checks instantiate him.
  static engine::ObjectTemplate HeroTemplate(const HeroFigure& hero);
};

}  // namespace tools
