/*
 * Carries out one of three commands: compiling level sources into pack files, checking packs
 * already on disk, or drawing the story as an SVG. Parse fills the options, and Run registers the
 * content kinds, reads the table's sections and hands over to Build, Validate or Graph. Faults are
 * gathered in lists, so one run can report many of them. Build prepares every file in memory,
 * writes them to Staging folders, runs the same Validate on those and only then commits. Reports
 * go to `out`, faults and warnings to `err`, and the status returned tells a sound run from one
 * with faults or a wrong command line.
 */
#include "tools/PackTool.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "app/OptionParser.h"
#include "content/LevelSO.h"
#include "core/ContentComponents.h"
#include "core/LevelAsset.h"
#include "economy/SkinContentComponents.h"
#include "economy/SkinModels.h"
#include "engine/assets/MeshJson.h"
#include "engine/base/FileBytes.h"
#include "tools/HomeCheck.h"
#include "tools/PackValidator.h"
#include "tools/PicturesFile.h"
#include "tools/ScreenCheck.h"
#include "tools/SkinPictureCheck.h"
#include "tools/SpritePictures.h"
#include "tools/StoryBalance.h"
#include "tools/StoryCheck.h"
#include "tools/StoryGraph.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// Bounds both --levels and --stage-marks, so neither accepts a number above the table's own level
// limit.
constexpr int kMaxNumber = PackTable::kMaxLevel;

// The command line of one command, filling `o`; the same parser as every tobin command's.
app::OptionParser GraphCommandLine(PackTool::Options& o) {
  using P = app::OptionParser;
  P p("tobin-pack graph", "Draws the story of the level sources as a map: each level a band, each stage a box with its question, "
                          "each answer an arrow to the scene it plays, the branches and their joins, the level's pay and its skin.");
  p.Add("--sources", "DIR", "the level sources: DIR/sprites.json, DIR/levels/*.json and the hero under DIR/hero (required)", P::Path(o.sources));
  p.Add("--table", "FILE", "the game's game.json: its skin catalogue's runs of levels and the level's pay (required)", P::Path(o.table));
  p.Add("--out", "FILE", "the SVG file to write (required)", P::Path(o.out));
  return p;
}

// The readers added here write into `o` while the parser runs, so `o` must outlive the returned
// parser. A name other than graph or build gets validate's options, which is why Parse refuses
// unknown commands before calling this.
app::OptionParser CommandLine(const std::string& command, PackTool::Options& o) {
  if (command == "graph") return GraphCommandLine(o);
  using P = app::OptionParser;
  // The reference captured here is bound to a field of `o`, not to a local, so the reader may be
  // used after this function returns. A returned text refuses the value and says what was
  // expected; nullopt accepts it.
  auto count = [](std::optional<int>& target) -> P::Reader {
    return [&target](const std::string& v) -> std::optional<std::string> {
      auto n = P::ParseWhole<int>(v);
      if (!n || *n < 1 || *n > kMaxNumber) return "a whole number from 1 to " + std::to_string(kMaxNumber);
      target = *n;
      return std::nullopt;
    };
  };
  bool build = command == "build";
  P p("tobin-pack " + command, build ? "Compiles the level sources into one pack per table entry and checks them; a fault leaves the "
                                       "destination folders as they were."
                                     : "Reads every pack of the table back and checks it as the game would read it.");
  if (build) {
    p.Add("--sources", "DIR", "the level sources: DIR/sprites.json, DIR/levels/*.json and DIR/art/*.svg; the home's and the screen's pictures: DIR/home/ and DIR/screen/, each sprites.json and art/*.svg (required)", P::Path(o.sources));
    p.Add("--pictures", "DIR", "the sprites' pictures: DIR/<sprite>.png, the sources' art/<sprite>.svg rasterised at the sprite's size, the home's in DIR/home and the screen's in DIR/screen (required)",
          P::Path(o.pictures));
  }
  p.Add("--table", "FILE", "the pack table: the game's game.json, its LevelPackInfos, and its home section is checked too (required)", P::Path(o.table));
  if (build) {
    p.Add("--out", "DIR", "where the packs go, one file per pack id (required)", P::Path(o.out));
    p.Add("--included-out", "DIR", "also put the packs the app ships (isIncludedInBuilt) here", P::Path(o.includedOut));
  } else {
    p.Add("--packs", "DIR", "the folder of the packs to check, one file per pack id (required)", P::Path(o.packs));
    p.Add("--skins", "FILE", "also check this skins' models file against the table's skin catalogue", P::Path(o.skins));
    p.Add("--home", "FILE", "also check this home pictures file against the table's home section", P::Path(o.home));
    p.Add("--screen", "FILE", "also check this screen pictures file against the table's playerServices section", P::Path(o.screen));
    p.Add("--sources", "DIR", "also check the story's scenes in the level sources of DIR (captions against what each scene shows, people "
                              "apart); the story's faults then name the source files",
          P::Path(o.sources));
  }
  // Both counts stay unset when not given, which lets Validate tell an explicit number from one it
  // must take from the table.
  p.Add("--levels", "N", "levels 1..N must each be in some pack (default: the table's totalNumberOfLevels, else 50)",
        count(o.levels));
  p.Add("--stage-marks", "M", "most stages a level may have (default: the table's stageMarks, else 5)", count(o.stageMarks));
  return p;
}

std::string Usage() {
  // Only a target to build the parsers with: their summaries are read, and they never parse
  // anything here.
  PackTool::Options o;
  std::string usage = "usage: tobin-pack <command> [options]\ncommands:\n";
  // The command column is 10 wide: "build" is padded with 5 blanks, "validate" with 2. A command
  // name must not exceed 10 characters, since the unsigned subtraction would then wrap round to a
  // huge count.
  for (const char* command : {"build", "validate", "graph"})
    usage += "  " + std::string(command) + std::string(10 - std::string(command).size(), ' ') + CommandLine(command, o).Summary() + "\n";
  return usage + "'tobin-pack <command> --help' lists a command's options.\n";
}

// An empty result always comes with a fault added to `faults`, so a caller that finds the list
// empty may dereference the table.
std::optional<PackTable> ReadTable(const fs::path& file, std::vector<PackFault>& faults) {
  try {
    return PackTable::Read(file);
  } catch (const engine::FieldError& e) {
    faults.push_back(PackFault::OfTable(e));
    return std::nullopt;
  }
}

// The table's "skins" section, read as the game reads it.
std::optional<SkinCatalogue> ReadCatalogue(const fs::path& file, std::vector<PackFault>& faults) {
  try {
    const std::optional<std::string> text = engine::ReadFileBytes(file);
    if (!text) return std::nullopt;  // the table's own reading says so
    nlohmann::json root = engine::ParseStrictJson(*text, file.string());
    engine::FieldReader game(root, file.string());
    return SkinCatalogue::Read(game);
  } catch (const engine::FieldError& e) {
    faults.push_back(PackFault::OfTable(e));
    return std::nullopt;
  }
}

// On failure `bytes` keeps what it held; reporting the fault is left to the caller.
bool ReadBytes(const fs::path& file, std::string& bytes) {
  std::optional<std::string> read = engine::ReadFileBytes(file);
  if (!read) return false;
  bytes = std::move(*read);
  return true;
}

// A fault of a whole file or field (no asset).
PackFault Fault(const std::string& file, const std::string& field, const std::string& what) { return {file, "-", field, what}; }

// validate --skins: the models file against the catalogue, then (when its models are sound) its pictures.
std::vector<PackFault> CheckSkinsFile(const fs::path& file, const SkinCatalogue& catalogue) {
  std::string bytes;
  std::vector<PackFault> faults;
  if (!ReadBytes(file, bytes)) {
    faults.push_back(Fault(file.string(), "-", "cannot be read"));
    return faults;
  }
  // No hero is passed here, so the skins are checked without his template and meshes. Build does
  // pass him when its sources have him.
  faults = PackTool::CheckSkinModels(bytes, file.string(), catalogue, nullptr);
  if (faults.empty()) faults = PackTool::CheckSkinPictures(bytes, file.string(), catalogue);
  return faults;
}

// validate --home and --screen: a pictures file against the table's section it serves.
template <class Section>
std::vector<PackFault> CheckPicturesFileAt(const fs::path& file, const Section& section) {
  std::string bytes;
  if (!ReadBytes(file, bytes)) {
    std::vector<PackFault> faults;
    faults.push_back(Fault(file.string(), "-", "cannot be read"));
    return faults;
  }
  return CheckPicturesFile(bytes, file.string(), section);
}

// A folder next to `target` that receives the files first. Commit moves them into `target`, one
// rename each; whatever was not committed goes with the folder, and so do the parent folders made
// for it, so a failed build leaves the disk as it found it.
class Staging {
 public:
  // Made absolute because a bare name such as "out" has no parent path, and Open needs one to put
  // the staging folder in. With a trailing slash the parent would be the target itself and the
  // staging folder would land inside it, hence the step below.
  explicit Staging(const fs::path& target) : target_(fs::absolute(target).lexically_normal()) {
    if (target_.filename().empty()) target_ = target_.parent_path();  // "out/" names "out"
  }
  // A copy would remove the same staging folder when destroyed, while the other object still
  // counts on it.
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging() {
    // Errors are ignored here, as a destructor has nobody to report them to. The staging folder
    // goes first because it lies in the innermost parent made for it, and fs::remove takes only
    // empty folders; the parents then follow from the innermost outwards.
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    if (!committed_)
      for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);  // only while empty
  }

  // Empty when the folder is ready, otherwise why not.
  std::string Open() {
    std::error_code ec;
    // Walks up from the target's parent to the first folder that exists. For /a/b/c/out with only
    // /a present this collects /a/b/c and /a/b, and the reversal below lets /a/b be created first.
    for (fs::path p = target_.parent_path(); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) made_.push_back(p);
    std::reverse(made_.begin(), made_.end());
    // create_directory also returns false, without an error, when the folder is already there, so
    // only a set error code counts as a failure.
    for (auto& p : made_)
      if (!fs::create_directory(p, ec) && ec) return "cannot create the folder " + p.string() + ": " + ec.message();
    // For /a/out this is /a/.out.staging-XXXXXX. A sibling of the target normally shares its file
    // system, which the renames in Commit need. mkdtemp replaces the six X in place, so the string
    // must be writable and holds the real name afterwards.
    std::string name = (target_.parent_path() / ("." + target_.filename().string() + ".staging-XXXXXX")).string();
    if (!mkdtemp(name.data())) return "cannot create a staging folder next to " + target_.string();
    dir_ = name;
    return {};
  }
  // Writes one file into the staging folder, so Open must have succeeded. Each name may be put
  // only once: Commit renames once per entry and would find nothing left to move for a second one.
  bool Put(const std::string& file, const std::string& bytes) {
    std::ofstream o(dir_ / file, std::ios::binary | std::ios::trunc);
    // The flush brings out errors such as a full disk here, where they can be reported, instead of
    // in the stream's destructor. The name is recorded only after that, so Commit never moves a
    // file that was cut short.
    if (!o.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !o.flush()) return false;
    files_.push_back(file);
    return true;
  }
  // Faults for what could not be moved into place.
  std::vector<PackFault> Commit() {
    std::vector<PackFault> faults;
    std::error_code ec;
    // The result is not looked at, because the target may already exist; the check on the next
    // line decides whether there is a folder to move into.
    fs::create_directory(target_, ec);
    if (!fs::is_directory(target_, ec)) return {{target_.string(), "-", "-", "is not a folder and cannot be made one"}};
    // Set before the first rename: from here on the target exists inside the parents made by Open,
    // so the destructor must leave them even if a move fails.
    committed_ = true;
    for (auto& file : files_) {
      // A file of the same name in the target is replaced, and files of other names stay. A failed
      // move is reported and the remaining files are still moved.
      fs::rename(dir_ / file, target_ / file, ec);
      if (ec) faults.push_back({(target_ / file).string(), "-", "-", "cannot be moved into place: " + ec.message()});
    }
    return faults;
  }
  const fs::path& dir() const { return dir_; }

 private:
  // `dir_` stays empty until Open has made the folder; the destructor takes that to mean there is
  // nothing to remove.
  fs::path target_, dir_;
  std::vector<fs::path> made_;  // parents made for the staging folder, outermost first
  std::vector<std::string> files_;
  bool committed_ = false;
};

}  // namespace

// Has to run before sources are compiled or bundles are read, since templates are checked against
// these registries. Run does it right after parsing, for all three commands.
void PackTool::RegisterContentKinds() {
  RegisterContentComponents();
  RegisterSkinContentComponents();
  RegisterLevelAssetKind();
}

// Returns a status when the run is already over, for help or a wrong command line, and nullopt
// when it should go on. After nullopt the options the command requires are set, so Run and the
// commands dereference them without asking again.
std::optional<int> PackTool::Parse(const std::vector<std::string>& args, Options& o, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "tobin-pack: which command?\n" << Usage();
    return kUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    out << Usage();
    return kOk;
  }
  if (args[0] != "build" && args[0] != "validate" && args[0] != "graph") {
    err << "tobin-pack: unknown command " << app::OptionParser::Quote(args[0]) << " ('tobin-pack --help' lists the commands)\n";
    return kUsage;
  }
  o.command = args[0];
  app::OptionParser parser = CommandLine(o.command, o);
  if (auto status = parser.Parse({args.begin() + 1, args.end()}, out, err)) return *status;
  // Each entry pairs an option with whether this command needs it and lacks it. --sources stands
  // twice because both build and graph require it, while validate takes it as an extra. Only the
  // first missing option in this order is named: graph given nothing but --sources hears about
  // --table, not --out.
  const std::pair<const char*, bool> required[] = {
      {"--sources", o.command == "build" && !o.sources}, {"--pictures", o.command == "build" && !o.pictures},
      {"--table", !o.table}, {"--out", o.command != "validate" && !o.out}, {"--sources", o.command == "graph" && !o.sources},
      {"--packs", o.command == "validate" && !o.packs}};
  for (auto& [name, missing] : required)
    if (missing) {
      err << parser.Command() << ": " << name << " is required ('" << parser.Command() << " --help' lists the options)\n";
      return kUsage;
    }
  return std::nullopt;
}

int PackTool::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (auto status = Parse(args, o, out, err)) return *status;
  RegisterContentKinds();
  if (o.command == "graph") return Graph(o, out, err);
  std::vector<PackFault> faults;
  // The sections are read one after another into the same list, so a fault in the table does not
  // hide those of the home or the screen.
  auto table = ReadTable(*o.table, faults);
  auto home = CheckHome(*o.table, faults);
  auto screen = CheckScreen(*o.table, faults);
  // With a faulty table the catalogue is not read, so its own faults show only once the table can
  // be read.
  auto catalogue = table ? ReadCatalogue(*o.table, faults) : std::nullopt;
  if (o.command == "build") {
    // The sources are compiled even when the table is bad, so one run shows every fault.
    LevelSources sources = LevelSourceCompiler::CompileDirectory(*o.sources, faults);
    // Fills sources.pictures, from which PackAssets later takes each sprite's PNG bytes.
    SpritePictures::Load(sources, *o.sources, *o.pictures, faults);
    Pictures pictures;
    if (home) pictures.home = HomePictureAssets(*home, *o.table, *o.sources / "home", *o.pictures / "home", faults);
    if (screen) pictures.screen = PicturesFileAssets(*screen, *o.table, *o.sources / "screen", *o.pictures / "screen", faults);
    if (sources.hero.hero) pictures.skins = SkinPictureAssets(sources.hero, *o.sources / "hero", *o.pictures / "hero", faults);
    // Ends the build before any destination folder is touched. Passing this point also means the
    // table was read, as the call below relies on.
    if (!faults.empty()) {
      PrintFaults(faults, err);
      return kFaults;
    }
    // A null section pointer means the table has no such section; Build then makes no pictures
    // file for it.
    return Build(o, *table, *catalogue, sources, {home ? &*home : nullptr, screen ? &*screen : nullptr}, pictures, out, err);
  }
  // Unlike build, validate goes on after faults in the table's sections and still checks the
  // packs. Only without a table does it stop, as nothing then says which packs to expect. The
  // faults printed here count again in the final status.
  PrintFaults(faults, err);
  if (!table) return kFaults;
  std::vector<PackFault> fileFaults;  // of the skins' and the home's files given
  if (o.skins && catalogue) fileFaults = CheckSkinsFile(*o.skins, *catalogue);
  if (o.home && home) {
    for (auto& f : CheckPicturesFileAt(*o.home, *home)) fileFaults.push_back(std::move(f));
  } else if (o.home && faults.empty()) {
    // Reported only when nothing else was wrong: if there are faults, the section may be absent
    // because it could not be read, and that has already been printed.
    fileFaults.push_back(Fault(o.table->string(), "home", "no home section to check " + o.home->string() + " against"));
  }
  if (o.screen && screen) {
    for (auto& f : CheckPicturesFileAt(*o.screen, *screen)) fileFaults.push_back(std::move(f));
  } else if (o.screen && faults.empty()) {
    fileFaults.push_back(Fault(o.table->string(), "playerServices", "no playerServices section to check " + o.screen->string() + " against"));
  }
  std::optional<LevelSources> sources;
  if (o.sources) {
    std::vector<PackFault> sourceFaults;
    sources = LevelSourceCompiler::CompileDirectory(*o.sources, sourceFaults);
    PrintFaults(sourceFaults, err);
    // A level source with a fault is left out of the result, so going on would check the story
    // with levels lacking.
    if (!sourceFaults.empty()) return kFaults;
  }
  const int packs = Validate(o, *table, *o.packs, {}, out, err, sources ? &*sources : nullptr);
  PrintFaults(fileFaults, err);
  // Sound packs do not hide faults found earlier: the table's and the extra files' faults turn the
  // status into kFaults.
  return faults.empty() && fileFaults.empty() ? packs : kFaults;
}

// Gathers what one pack holds: each sprite its levels use, once; the hero's meshes if a level
// shows him; then the levels' own assets. Missing sources and pictures are added to `faults` and
// skipped, so the result is complete only when no fault was added.
std::vector<engine::BundleAsset> PackTool::PackAssets(const LevelPackInfo& pack, const LevelSources& sources, const std::string& tableFile,
                                                      std::vector<PackFault>& faults) {
  // Points into sources.levels, which is not changed while these pointers are in use.
  std::vector<const CompiledLevel*> levels;
  std::set<int> seen;
  std::set<std::string> sprites;  // ordered, so the file does not depend on the order of the levels' needs
  for (int number : pack.levels) {
    // A level listed twice in a pack is taken once, at its first place: [3, 1, 3] gives the assets
    // of level 3 and then those of level 1.
    if (!seen.insert(number).second) continue;
    auto it = sources.levels.find(number);
    if (it == sources.levels.end()) {
      faults.push_back({tableFile, "LevelPackInfos", pack.id + ".levels", "level " + std::to_string(number) + " has no level source"});
      continue;
    }
    levels.push_back(&it->second);
    sprites.insert(it->second.sprites.begin(), it->second.sprites.end());
  }
  std::vector<engine::BundleAsset> assets;
  for (auto& name : sprites) {
    // `at` throws for an unknown name, so a compiled level may name only sprites of the sources'
    // table. The data is copied because the sources serve several packs.
    nlohmann::json sprite = sources.sprites.at(name);
    auto picture = sources.pictures.find(name);
    if (picture == sources.pictures.end()) {
      faults.push_back({tableFile, "LevelPackInfos", pack.id, "sprite '" + engine::Excerpt(name) + "' has no picture"});
      continue;
    }
    assets.push_back({name, "sprite", std::move(sprite), picture->second});
  }
  // The hero's meshes once, for every scene of the pack that shows him.
  if (sources.hero.hero && std::any_of(levels.begin(), levels.end(), [](const CompiledLevel* l) { return l->hero; }))
    for (auto& mesh : sources.hero.hero->Meshes()) assets.push_back(std::move(mesh));
  for (auto* level : levels) assets.insert(assets.end(), level->assets.begin(), level->assets.end());
  return assets;
}

std::vector<PackFault> PackTool::CheckSkinModels(const std::string& bytes, const std::string& file, const SkinCatalogue& catalogue,
                                                 const HeroFigure* hero) {
  std::shared_ptr<engine::ContentBundle> models;
  try {
    // Reads the bytes back as a bundle before looking at any model; if that fails, the single
    // fault of the reading is the whole result.
    models = engine::ContentBundle::Read(bytes, file);
  } catch (const engine::BundleError& e) {
    return {PackFault::Of(e)};
  }
  std::optional<engine::ObjectTemplate> heroTemplate;
  std::map<std::string, engine::MeshRef> heroMeshes;
  if (hero) {
    heroTemplate = HeroCompiler::HeroTemplate(*hero);
    for (auto& a : hero->Meshes()) heroMeshes[a.name] = std::make_shared<const engine::Mesh>(engine::MeshFromJson(a.data, a.name, file));
  }
  std::vector<PackFault> faults;
  // The lookup answers null for a mesh that is not one of the hero's, and for every name when no
  // hero was given.
  auto found = SkinModels::Check(*models, catalogue.skins, heroTemplate ? &*heroTemplate : nullptr, [&](const std::string& name) {
    auto it = heroMeshes.find(name);
    return it == heroMeshes.end() ? nullptr : it->second;
  });
  for (auto& f : found) faults.push_back({file, f.asset, f.field, f.what});
  return faults;
}

// Both callers run this only after CheckSkinModels found nothing, so faulty models are not
// reported a second time through their pictures.
std::vector<PackFault> PackTool::CheckSkinPictures(const std::string& bytes, const std::string& file, const SkinCatalogue& catalogue) {
  std::shared_ptr<engine::ContentBundle> models;
  try {
    models = engine::ContentBundle::Read(bytes, file);
  } catch (const engine::BundleError& e) {
    return {PackFault::Of(e)};
  }
  std::vector<PackFault> faults;
  for (auto& f : SkinModels::CheckPictures(*models, catalogue.skins)) faults.push_back({file, f.asset, f.field, f.what});
  return faults;
}

int PackTool::Build(const Options& o, const PackTable& table, const SkinCatalogue& catalogue, const LevelSources& sources,
                    const Sections& sections, const Pictures& pictures, std::ostream& out, std::ostream& err) {
  const HomeContent* home = sections.home;
  const app::ServicesConfig* screen = sections.screen;
  std::vector<PackFault> faults;
  // bytes[i] belongs to table.packs[i]. A pack that cannot be written adds no entry and would
  // shift the later ones, but it also adds a fault, and the build then ends before the indices are
  // used.
  std::vector<std::string> bytes;
  // The skins' models go with the app's built-in files; checked whether or not they are written.
  std::string models;
  // The path faults are reported under: the place the file will go with --included-out, otherwise
  // a place under the sources.
  const std::string modelsShown = ((o.includedOut ? *o.includedOut : *o.sources / "hero") / catalogue.modelsFile).string();
  try {
    std::vector<engine::BundleAsset> assets = sources.hero.skinAssets;
    assets.insert(assets.end(), pictures.skins.begin(), pictures.skins.end());
    models = engine::ContentBundle::Write(assets);
  } catch (const engine::ContentError& e) {
    faults.push_back({modelsShown, "-", "-", e.what()});
  }
  // Skipped when writing failed, as `models` is then empty and would only bring a second fault.
  if (faults.empty())
    for (auto& f : CheckSkinModels(models, modelsShown, catalogue, sources.hero.hero ? &*sources.hero.hero : nullptr)) faults.push_back(f);
  if (faults.empty())
    for (auto& f : CheckSkinPictures(models, modelsShown, catalogue)) faults.push_back(f);
  // The home's pictures go there too, read back as the game reads them.
  std::string homePictures;
  const std::string picturesShown = home ? ((o.includedOut ? *o.includedOut : *o.sources / "home") / home->picturesFile).string() : "";
  if (home) {
    try {
      homePictures = engine::ContentBundle::Write(pictures.home);
      for (auto& f : CheckHomePictures(homePictures, picturesShown, *home)) faults.push_back(f);
    } catch (const engine::ContentError& e) {
      faults.push_back({picturesShown, "-", "-", e.what()});
    }
  }
  // And the screen's.
  std::string screenPictures;
  const std::string screenShown = screen ? ((o.includedOut ? *o.includedOut : *o.sources / "screen") / screen->picturesFile).string() : "";
  if (screen) {
    try {
      screenPictures = engine::ContentBundle::Write(pictures.screen);
      for (auto& f : CheckPicturesFile(screenPictures, screenShown, *screen)) faults.push_back(f);
    } catch (const engine::ContentError& e) {
      faults.push_back({screenShown, "-", "-", e.what()});
    }
  }
  for (auto& pack : table.packs) {
    auto assets = PackAssets(pack, sources, o.table->string(), faults);
    // Done even if PackAssets found something missing, so that faults in the pack's other assets
    // show in the same run.
    try {
      bytes.push_back(engine::ContentBundle::Write(assets));
    } catch (const engine::ContentError& e) {
      faults.push_back({(*o.out / pack.id).string(), "-", "-", e.what()});
    }
  }
  if (!faults.empty()) {
    PrintFaults(faults, err);
    return kFaults;
  }
  // Everything goes to staging folders first and is checked there, as the game would read it;
  // only a sound set of packs replaces what the destinations hold.
  Staging packs(*o.out);
  // Declared after `packs` and so destroyed before it. If both targets lie under a parent that
  // packs.Open made, this staging folder is gone by the time `packs` tries to remove that parent,
  // which works only while it is empty.
  std::optional<Staging> included;
  if (o.includedOut) included.emplace(*o.includedOut);
  // Both folders are opened before a file is written, so an unusable second destination is found
  // early.
  for (Staging* s : {&packs, included ? &*included : nullptr}) {
    if (!s) continue;
    if (std::string why = s->Open(); !why.empty()) {
      PrintFaults({{s == &packs ? o.out->string() : o.includedOut->string(), "-", "-", why}}, err);
      return kFaults;
    }
  }
  for (std::size_t i = 0; i < table.packs.size(); ++i) {
    const LevelPackInfo& pack = table.packs[i];
    bool written = packs.Put(pack.id, bytes[i]);
    // The second copy is tried only if the first was written, so a pack gets at most one fault,
    // under its --out path.
    if (written && included && pack.isIncludedInBuilt) written = included->Put(pack.id, bytes[i]);
    if (!written) faults.push_back({(*o.out / pack.id).string(), "-", "-", "cannot be written"});
  }
  if (included && !included->Put(catalogue.modelsFile, models)) faults.push_back({modelsShown, "-", "-", "cannot be written"});
  if (included && home && !included->Put(home->picturesFile, homePictures)) faults.push_back({picturesShown, "-", "-", "cannot be written"});
  if (included && screen && !included->Put(screen->picturesFile, screenPictures)) faults.push_back({screenShown, "-", "-", "cannot be written"});
  if (!faults.empty()) {
    PrintFaults(faults, err);
    return kFaults;
  }
  // Validate's report is held back until the files are in place; otherwise `out` could announce
  // sound packs that were never moved. Faults still go straight to `err`.
  std::ostringstream checked;
  // Reads the packs from the staging folder but names them by their final folder, as the staging
  // path is gone once the build ends. Returning here leaves the destinations untouched and the
  // cleaning up to the Staging destructors.
  if (Validate(o, table, packs.dir(), *o.out, checked, err, &sources) != kOk) return kFaults;
  for (auto& f : packs.Commit()) faults.push_back(f);
  if (included)
    for (auto& f : included->Commit()) faults.push_back(f);
  PrintFaults(faults, err);
  if (!faults.empty()) return kFaults;
  out << checked.str();
  return kOk;
}

int PackTool::Graph(const Options& o, std::ostream& out, std::ostream& err) {
  std::vector<PackFault> faults;
  auto catalogue = ReadCatalogue(*o.table, faults);
  // ReadCatalogue adds no fault for an unreadable file, leaving that to the table's own reading.
  // Graph does not read the table, so it has to report it here.
  if (!catalogue && faults.empty()) faults.push_back(Fault(o.table->string(), "-", "cannot be read"));
  LevelSources sources = LevelSourceCompiler::CompileDirectory(*o.sources, faults);
  if (!faults.empty()) {
    PrintFaults(faults, err);
    err << "tobin-pack graph: nothing drawn: the sources or the table have faults\n";
    return kFaults;
  }
  int pay = 0;
  try {
    const nlohmann::json game = nlohmann::json::parse(*engine::ReadFileBytes(*o.table));
    // A missing economy section or key gives 0. Text where a number belongs throws, which also
    // leaves `pay` at 0.
    pay = game.value("economy", nlohmann::json::object()).value("earningMoneyAmountForLevelPass", 0);
  } catch (const std::exception&) {
    // The catalogue was read, so the file is JSON; a pay that is not a number is left out.
  }
  const std::string svg = StoryGraph::Svg(sources, *catalogue, pay);
  std::ofstream file(*o.out, std::ios::binary | std::ios::trunc);
  if (!file.write(svg.data(), static_cast<std::streamsize>(svg.size())) || !file.flush()) {
    err << "tobin-pack graph: " << o.out->string() << ": cannot be written\n";
    return kFaults;
  }
  out << "tobin-pack: the story of " << sources.levels.size() << " levels drawn in " << o.out->string() << "\n";
  return kOk;
}

// Reads the packs in `packs` and names them in messages by `shownAs`, or by `packs` itself when
// that is empty. The story is checked only when the packs are sound. Without `sources` its faults
// point at pack files, and the scenes' captions are not checked.
int PackTool::Validate(const Options& o, const PackTable& table, const fs::path& packs, const fs::path& shownAs, std::ostream& out,
                       std::ostream& err, const LevelSources* sources) {
  PackValidator::Options v;
  // The option comes first, then the table, then the validator's default: --levels 12 checks
  // levels 1 to 12 even if the table says 40.
  v.levels = o.levels.value_or(table.totalNumberOfLevels.value_or(v.levels));
  // An explicit option wins over the game's configured stage marks, which win over the default.
  v.stageMarks = o.stageMarks.value_or(table.stageMarks.value_or(v.stageMarks));
  std::map<int, LevelSORef> levels;
  auto faults = PackValidator::Validate(table, o.table->string(), packs, v, shownAs, &levels);
  PrintFaults(faults, err);
  if (!faults.empty()) return kFaults;
  out << "tobin-pack: " << table.packs.size() << " packs sound in " << (shownAs.empty() ? packs : shownAs).string() << "\n";
  // The balance of what a player meets: levels 1..N, each from the pack the game takes it from.
  for (auto it = levels.begin(); it != levels.end();) it = it->first > v.levels ? levels.erase(it) : std::next(it);
  // What a player lives through: each choice its own outcome, every scene reachable, and with the
  // sources, scenes that show what their captions say.
  const fs::path shown = shownAs.empty() ? packs : shownAs;
  // The function passed tells where a fault of level n is to be mended: its source file if the
  // sources have it, else the pack that holds it, else the packs' folder.
  std::vector<PackFault> story = StoryCheck::Levels(levels, [&](int n) {
    if (sources)
      if (auto it = sources->levels.find(n); it != sources->levels.end()) return it->second.sourceFile;
    const LevelPackInfo* pack = table.PackOf(n);
    return pack ? (shown / pack->id).string() : shown.string();
  });
  if (sources) {
    const HeroFigure* drawn = sources->hero.hero ? &*sources->hero.hero : nullptr;
    // The hero's size as scenes draw him: a width of 2 at scale 1.5 counts as 3. Without a hero
    // both are 0.
    const float heroW = drawn ? drawn->width * drawn->scale : 0, heroH = drawn ? drawn->height * drawn->scale : 0;
    // The sources may also hold levels beyond N; they are passed over here as they were above.
    for (auto& [n, level] : sources->levels)
      if (n <= v.levels)
        for (auto& f : StoryCheck::Scenes(level.source, level.sourceFile, sources->roles, heroW, heroH)) story.push_back(std::move(f));
  }
  StoryBalance balance = StoryBalance::Of(levels);
  out << "tobin-pack: " << balance.Report();
  out << "tobin-pack: story: " << story.size() << (story.size() == 1 ? " fault" : " faults")
      << " (unreachable scenes, choices without an outcome of their own, questions without a question mark"
      << (sources ? ", captions naming what their scene does not show, people drawn within each other)\n" : ")\n");
  PrintFaults(story, err);
  // Warnings on the balance are only printed and leave the status as it is.
  for (auto& w : balance.Warnings()) err << "tobin-pack: warning: " << w << "\n";
  // Story faults fail the run like faulty packs do, and in a build this keeps the staged files
  // from being committed.
  return story.empty() ? kOk : kFaults;
}

}  // namespace tools
