#include "tools/PackTool.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "core/ContentComponents.h"
#include "core/LevelAsset.h"
#include "tools/PackValidator.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

struct OptionSpec {
  const char* name;
  const char* value;
  const char* help;
  bool build, validate;  // the commands that take it
};

constexpr OptionSpec kOptions[] = {
    {"--sources", "DIR", "the level sources: DIR/sprites.json and DIR/levels/*.json", true, false},
    {"--table", "FILE", "the pack table: the game's game.json (its LevelPackInfos)", true, true},
    {"--out", "DIR", "where the packs go, one file per pack id", true, false},
    {"--included-out", "DIR", "also put the packs the app ships (isIncludedInBuilt) here", true, false},
    {"--packs", "DIR", "the folder of the packs to check, one file per pack id", false, true},
    {"--levels", "N", "levels 1..N must each be in some pack (default: the table's totalNumberOfLevels, else 50)", true, true},
    {"--stage-marks", "M", "most stages a level may have (default: the table's stageMarks, else 5)", true, true},
};
constexpr int kMaxNumber = PackTable::kMaxLevel;

bool Takes(const OptionSpec& spec, const std::string& command) { return command == "build" ? spec.build : spec.validate; }

const OptionSpec* Find(const std::string& name, const std::string& command) {
  for (auto& spec : kOptions)
    if (name == spec.name && Takes(spec, command)) return &spec;
  return nullptr;
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

std::string Usage(const std::string& command) {
  if (command == "build")
    return "usage: tobin-pack build --sources DIR --table FILE --out DIR [--included-out DIR] [--levels N] [--stage-marks M]\n";
  if (command == "validate") return "usage: tobin-pack validate --table FILE --packs DIR [--levels N] [--stage-marks M]\n";
  return "usage: tobin-pack build|validate [OPTIONS]   (tobin-pack COMMAND --help lists a command's options)\n";
}

std::string Help(const std::string& command) {
  auto line = [](std::string left, const std::string& text) {
    left.resize(std::max<std::size_t>(left.size() + 1, 22), ' ');
    return "  " + left + text + "\n";
  };
  std::string text = Usage(command);
  if (command.empty()) {
    text += "Builds the game's level packs from their sources and checks built packs.\n";
    text += line("build", "compile level sources into packs and check them; writes nothing unless every pack is sound");
    text += line("validate", "check built packs against the pack table, as the game reads them");
  } else {
    text += command == "build" ? "Compiles the level sources into one pack per table entry and checks them; a fault leaves the\n"
                                 "destination folders as they were.\n"
                               : "Reads every pack of the table back and checks it.\n";
    for (auto& spec : kOptions)
      if (Takes(spec, command)) text += line(std::string(spec.name) + " " + spec.value, spec.help);
  }
  text += line("-h, --help", "show this help");
  return text;
}

std::string Accepted(const std::string& command) {
  std::string names;
  for (auto& spec : kOptions)
    if (Takes(spec, command)) names += (names.empty() ? "" : ", ") + std::string(spec.name);
  return names + ", --help";
}

std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxNumber) return std::nullopt;
  return value;
}

std::optional<PackTable> ReadTable(const fs::path& file, std::vector<PackFault>& faults) {
  try {
    return PackTable::Read(file);
  } catch (const engine::FieldError& e) {
    faults.push_back(PackFault::OfTable(e));
    return std::nullopt;
  }
}

// A folder next to `target` that receives the files first. Commit moves them into `target`, one
// rename each; whatever was not committed goes with the folder, and so do the parent folders made
// for it, so a failed build leaves the disk as it found it.
class Staging {
 public:
  explicit Staging(const fs::path& target) : target_(fs::absolute(target).lexically_normal()) {
    if (target_.filename().empty()) target_ = target_.parent_path();  // "out/" names "out"
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    if (!committed_)
      for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);  // only while empty
  }

  // Empty when the folder is ready, otherwise why not.
  std::string Open() {
    std::error_code ec;
    for (fs::path p = target_.parent_path(); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) made_.push_back(p);
    std::reverse(made_.begin(), made_.end());
    for (auto& p : made_)
      if (!fs::create_directory(p, ec) && ec) return "cannot create the folder " + p.string() + ": " + ec.message();
    std::string name = (target_.parent_path() / ("." + target_.filename().string() + ".staging-XXXXXX")).string();
    if (!mkdtemp(name.data())) return "cannot create a staging folder next to " + target_.string();
    dir_ = name;
    return {};
  }
  bool Put(const std::string& file, const std::string& bytes) {
    std::ofstream o(dir_ / file, std::ios::binary | std::ios::trunc);
    if (!o.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !o.flush()) return false;
    files_.push_back(file);
    return true;
  }
  // Faults for what could not be moved into place.
  std::vector<PackFault> Commit() {
    std::vector<PackFault> faults;
    std::error_code ec;
    fs::create_directory(target_, ec);
    if (!fs::is_directory(target_, ec)) return {{target_.string(), "-", "-", "is not a folder and cannot be made one"}};
    committed_ = true;
    for (auto& file : files_) {
      fs::rename(dir_ / file, target_ / file, ec);
      if (ec) faults.push_back({(target_ / file).string(), "-", "-", "cannot be moved into place: " + ec.message()});
    }
    return faults;
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path target_, dir_;
  std::vector<fs::path> made_;  // parents made for the staging folder, outermost first
  std::vector<std::string> files_;
  bool committed_ = false;
};

}  // namespace

void PackTool::RegisterContentKinds() {
  RegisterContentComponents();
  RegisterLevelAssetKind();
}

std::optional<PackTool::Options> PackTool::Parse(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  if (args.empty()) {
    err << "tobin-pack: a command is needed (build or validate)\n" << Usage("");
    return std::nullopt;
  }
  if (IsHelp(args[0])) {
    o.help = true;
    return o;
  }
  if (args[0] != "build" && args[0] != "validate") {
    err << "tobin-pack: " << (args[0].rfind('-', 0) == 0 ? "unknown option '" : "unknown command '") << engine::Excerpt(args[0])
        << "' (accepted: build, validate, --help)\n" << Usage("");
    return std::nullopt;
  }
  o.command = args[0];
  const std::string me = "tobin-pack " + o.command + ": ";
  if (std::any_of(args.begin() + 1, args.end(), IsHelp)) {
    o.help = true;
    return o;
  }
  std::set<std::string> given;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind('-', 0) != 0) {
      err << me << "unexpected argument '" << engine::Excerpt(arg) << "' (options are " << Accepted(o.command) << ")\n";
      return std::nullopt;
    }
    const OptionSpec* spec = Find(arg, o.command);
    if (!spec) {
      err << me << "unknown option '" << engine::Excerpt(arg) << "' (accepted: " << Accepted(o.command) << ")\n";
      return std::nullopt;
    }
    if (!given.insert(arg).second) {
      err << me << arg << " is given twice\n";
      return std::nullopt;
    }
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
      err << me << arg << " needs a value (" << spec->value << ")\n";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (value.empty()) {
      err << me << arg << " needs a value that is not empty (" << spec->value << ")\n";
      return std::nullopt;
    }
    if (arg == "--levels" || arg == "--stage-marks") {
      auto n = WholeNumber(value);
      if (!n) {
        err << me << arg << " must be a whole number from 1 to " << kMaxNumber << ", not '" << engine::Excerpt(value) << "'\n";
        return std::nullopt;
      }
      (arg == "--levels" ? o.levels : o.stageMarks) = *n;
    } else {
      (arg == "--table" ? o.table : arg == "--sources" ? o.sources : arg == "--out" ? o.out : arg == "--packs" ? o.packs : o.includedOut) = value;
    }
  }
  for (auto& spec : kOptions) {
    bool required = std::string(spec.name) == "--table" || (o.command == "build" ? std::string(spec.name) == "--sources" ||
                                                                                       std::string(spec.name) == "--out"
                                                                                 : std::string(spec.name) == "--packs");
    if (required && Takes(spec, o.command) && !given.count(spec.name)) {
      err << me << spec.name << " " << spec.value << " is required\n" << Usage(o.command);
      return std::nullopt;
    }
  }
  return o;
}

int PackTool::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto options = Parse(args, err);
  if (!options) return kUsage;
  if (options->help) {
    out << Help(options->command);
    return kOk;
  }
  RegisterContentKinds();
  std::vector<PackFault> faults;
  auto table = ReadTable(*options->table, faults);
  if (options->command == "build") {
    // The sources are compiled even when the table is bad, so one run shows every fault.
    LevelSources sources = LevelSourceCompiler::CompileDirectory(*options->sources, faults);
    if (!faults.empty()) {
      PrintFaults(faults, err);
      return kFaults;
    }
    return Build(*options, *table, sources, out, err);
  }
  if (!table) {
    PrintFaults(faults, err);
    return kFaults;
  }
  return Validate(*options, *table, *options->packs, {}, out, err);
}

std::vector<engine::BundleAsset> PackTool::PackAssets(const LevelPackInfo& pack, const LevelSources& sources, const std::string& tableFile,
                                                      std::vector<PackFault>& faults) {
  std::vector<const CompiledLevel*> levels;
  std::set<int> seen;
  std::set<std::string> sprites;  // ordered, so the file does not depend on the order of the levels' needs
  for (int number : pack.levels) {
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
  for (auto& name : sprites) assets.push_back({name, "sprite", sources.sprites.at(name)});
  for (auto* level : levels) assets.insert(assets.end(), level->assets.begin(), level->assets.end());
  return assets;
}

int PackTool::Build(const Options& o, const PackTable& table, const LevelSources& sources, std::ostream& out, std::ostream& err) {
  std::vector<PackFault> faults;
  std::vector<std::string> bytes;
  for (auto& pack : table.packs) {
    auto assets = PackAssets(pack, sources, o.table->string(), faults);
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
  std::optional<Staging> included;
  if (o.includedOut) included.emplace(*o.includedOut);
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
    if (written && included && pack.isIncludedInBuilt) written = included->Put(pack.id, bytes[i]);
    if (!written) faults.push_back({(*o.out / pack.id).string(), "-", "-", "cannot be written"});
  }
  if (!faults.empty()) {
    PrintFaults(faults, err);
    return kFaults;
  }
  std::ostringstream checked;
  if (Validate(o, table, packs.dir(), *o.out, checked, err) != kOk) return kFaults;
  for (auto& f : packs.Commit()) faults.push_back(f);
  if (included)
    for (auto& f : included->Commit()) faults.push_back(f);
  PrintFaults(faults, err);
  if (!faults.empty()) return kFaults;
  out << checked.str();
  return kOk;
}

int PackTool::Validate(const Options& o, const PackTable& table, const fs::path& packs, const fs::path& shownAs, std::ostream& out,
                       std::ostream& err) {
  PackValidator::Options v;
  v.levels = o.levels.value_or(table.totalNumberOfLevels.value_or(v.levels));
  // An explicit option wins over the game's configured stage marks, which win over the default.
  v.stageMarks = o.stageMarks.value_or(table.stageMarks.value_or(v.stageMarks));
  auto faults = PackValidator::Validate(table, o.table->string(), packs, v, shownAs);
  PrintFaults(faults, err);
  if (!faults.empty()) return kFaults;
  out << "tobin-pack: " << table.packs.size() << " packs sound in " << (shownAs.empty() ? packs : shownAs).string() << "\n";
  return kOk;
}

}  // namespace tools
