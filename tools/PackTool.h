#pragma once
// tobin-pack, the content tool:
//   tobin-pack build --sources DIR --pictures DIR --table FILE --out DIR [--included-out DIR] [--levels N] [--stage-marks M]
//     compiles the level sources of DIR into one pack file per table entry, OUT/<pack id>, each
//     carrying the pictures of its sprites (PICTURES/<sprite>.png, see SpritePictures), and
//     validates them; --included-out also copies the packs the app ships into that folder, with
//     the skins' models file (the table's skins.modelsFile) compiled from DIR/hero and the home's
//     pictures file (home.picturesFile) of DIR/home (see HomeCheck) and the screen's pictures file
//     (playerServices.picturesFile) of DIR/screen (see ScreenCheck). The files are
//     written into a staging folder next to each destination and moved into place only when every
//     one is sound, so a fault leaves the destinations as they were. The skins' models are checked
//     against the table's skin catalogue and bound to the hero as the game will bind them.
//   tobin-pack validate --table FILE --packs DIR [--sources DIR] [--skins FILE] [--home FILE] [--screen FILE] [--levels N] [--stage-marks M]
//     reads every pack of the table back from DIR and checks it (see PackValidator) and the story
//     it tells (StoryCheck: with --sources also its scenes, from the level sources), with --skins
//     a skins' models file against the table's skin catalogue, with --home a home pictures file
//     against the table's home section, and with --screen a screen pictures file against its
//     playerServices section.
//   tobin-pack graph --sources DIR --table FILE --out FILE.svg
//     draws the story of the level sources as a map (see StoryGraph).
//   Both build and validate also check the table file's "home" and "playerServices" sections, when it has
//   them (see HomeCheck, ScreenCheck), and its skin catalogue ("skins"); a build with such a fault
//   writes nothing.
//   tobin-pack [COMMAND] --help (or -h) lists the commands, or a command's options one a line.
// The command line is read by app::OptionParser, as every tobin command's is. Faults go to the
// error stream, one a line: "<file>: <asset>: <field>: <what>"; a wrong command line is one line
// naming what was wrong and what is accepted.
// Exit status: 0 sound (or help), 1 faults, 2 usage.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "content/PackTable.h"
#include "economy/SkinCatalogue.h"
#include "engine/assets/ContentBundle.h"
#include "app/config/ServicesConfig.h"
#include "home/HomeContent.h"
#include "tools/LevelSourceCompiler.h"
#include "tools/PackFault.h"

namespace tools {

class PackTool {
 public:
  static constexpr int kOk = 0, kFaults = 1, kUsage = 2;

  // args excludes the program name.
  static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

  struct Options {
    std::string command;
    std::optional<std::filesystem::path> sources, pictures, table, out, includedOut, packs, skins, home, screen;
    std::optional<int> levels, stageMarks;
  };
  // The assets of one pack in file order: the sprites its levels use (by name), then each listed
  // level's templates and level asset, in table order. A listed level without a source is a fault.
  static std::vector<engine::BundleAsset> PackAssets(const LevelPackInfo& pack, const LevelSources& sources,
                                                     const std::string& tableFile, std::vector<PackFault>& faults);
  // The component, signal and asset kinds content may use; idempotent.
  static void RegisterContentKinds();
  // The faults of a skins' models file (its bytes, named `file`) against the catalogue; with the
  // hero's sources, also of the binding of each skin to the hero.
  static std::vector<PackFault> CheckSkinModels(const std::string& bytes, const std::string& file, const SkinCatalogue& catalogue,
                                                const HeroFigure* hero);
  // The faults of the skins' pictures in a models file whose models are sound (CheckSkinModels).
  static std::vector<PackFault> CheckSkinPictures(const std::string& bytes, const std::string& file, const SkinCatalogue& catalogue);

 private:
  // Fills `o`; nothing when the command may run, otherwise the exit status (help printed, or a
  // wrong command line).
  static std::optional<int> Parse(const std::vector<std::string>& args, Options& o, std::ostream& out, std::ostream& err);
  // The table's sections that get a pictures file among the built-in files (none for a table
  // without them): the home's of `Pictures::home`, the screen's of `Pictures::screen`; the skins'
  // models file carries `Pictures::skins` after the models.
  struct Sections {
    const HomeContent* home = nullptr;
    const app::ServicesConfig* screen = nullptr;
  };
  struct Pictures {
    std::vector<engine::BundleAsset> home, screen, skins;
  };
  static int Build(const Options& o, const PackTable& table, const SkinCatalogue& catalogue, const LevelSources& sources,
                   const Sections& sections, const Pictures& pictures, std::ostream& out, std::ostream& err);
  // Checks the packs in `packs`; faults and the summary name them as files of `shownAs` (default `packs`).
  // tobin-pack graph: the story of the sources as an SVG map (StoryGraph).
  static int Graph(const Options& o, std::ostream& out, std::ostream& err);
  // With `sources`, the story's faults name the source files and its scenes are checked too.
  static int Validate(const Options& o, const PackTable& table, const std::filesystem::path& packs,
                      const std::filesystem::path& shownAs, std::ostream& out, std::ostream& err, const LevelSources* sources = nullptr);
};

}  // namespace tools
