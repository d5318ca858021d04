#pragma once
// tobin-pack, the content tool:
//   tobin-pack build --sources DIR --table FILE --out DIR [--included-out DIR] [--levels N] [--stage-marks M]
//     compiles the level sources of DIR into one pack file per table entry, OUT/<pack id>, then
//     validates what it wrote; --included-out also copies the packs the app ships into that folder.
//   tobin-pack validate --table FILE --packs DIR [--levels N] [--stage-marks M]
//     reads every pack of the table back from DIR and checks it (see PackValidator).
// Faults go to the error stream, one a line: "<file>: <asset>: <field>: <what>".
// Exit status: 0 sound, 1 faults, 2 usage.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "tools/LevelSourceCompiler.h"
#include "tools/PackFault.h"
#include "content/PackTable.h"

namespace tools {

class PackTool {
 public:
  static constexpr int kOk = 0, kFaults = 1, kUsage = 2;

  // args excludes the program name.
  static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
  // The assets of one pack in file order: the sprites its levels use (by name), then each listed
  // level's templates and level asset, in table order. A listed level without a source is a fault.
  static std::vector<engine::BundleAsset> PackAssets(const PackInfo& pack, const LevelSources& sources,
                                                     const std::string& tableFile, std::vector<PackFault>& faults);
  // The component, signal and asset kinds content may use; idempotent.
  static void RegisterContentKinds();

 private:
  struct Options {
    std::string command;
    std::optional<std::filesystem::path> sources, table, out, includedOut, packs;
    std::optional<int> levels, stageMarks;
  };
  static std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err);
  static int Build(const Options& o, std::ostream& out, std::ostream& err);
  static int Validate(const Options& o, const PackTable& table, const std::filesystem::path& packs, std::ostream& out,
                      std::ostream& err);
  static bool WriteAtomically(const std::filesystem::path& file, const std::string& bytes);
};

}  // namespace tools
