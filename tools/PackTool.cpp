#include "tools/PackTool.h"

#include <charconv>
#include <fstream>
#include <set>

#include "core/ContentComponents.h"
#include "core/LevelAsset.h"
#include "tools/PackValidator.h"

namespace tools {

namespace {

constexpr const char* kUsageText =
    "usage: tobin-pack build --sources DIR --table FILE --out DIR [--included-out DIR] [--levels N] [--stage-marks M]\n"
    "       tobin-pack validate --table FILE --packs DIR [--levels N] [--stage-marks M]\n";

std::optional<int> PositiveNumber(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

}  // namespace

void PackTool::RegisterContentKinds() {
  RegisterContentComponents();
  RegisterLevelAssetKind();
}

std::optional<PackTool::Options> PackTool::Parse(const std::vector<std::string>& args, std::ostream& err) {
  if (args.empty() || (args[0] != "build" && args[0] != "validate")) {
    err << kUsageText;
    return std::nullopt;
  }
  Options o;
  o.command = args[0];
  bool build = o.command == "build";
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const std::string& flag = args[i];
    if (i + 1 >= args.size()) {
      err << "tobin-pack: " << flag << " needs a value\n" << kUsageText;
      return std::nullopt;
    }
    const std::string& value = args[i + 1];
    if (flag == "--table") o.table = value;
    else if (flag == "--sources" && build) o.sources = value;
    else if (flag == "--out" && build) o.out = value;
    else if (flag == "--included-out" && build) o.includedOut = value;
    else if (flag == "--packs" && !build) o.packs = value;
    else if (flag == "--levels" || flag == "--stage-marks") {
      auto n = PositiveNumber(value);
      if (!n) {
        err << "tobin-pack: " << flag << " needs a whole number of 1 or more, not '" << value << "'\n";
        return std::nullopt;
      }
      (flag == "--levels" ? o.levels : o.stageMarks) = *n;
    } else {
      err << "tobin-pack: unknown option '" << flag << "' for " << o.command << "\n" << kUsageText;
      return std::nullopt;
    }
  }
  bool complete = o.table && (build ? o.sources && o.out : o.packs.has_value());
  if (!complete) {
    err << "tobin-pack: " << o.command << " is missing a required option\n" << kUsageText;
    return std::nullopt;
  }
  return o;
}

int PackTool::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto options = Parse(args, err);
  if (!options) return kUsage;
  RegisterContentKinds();
  if (options->command == "build") return Build(*options, out, err);
  std::vector<PackFault> faults;
  auto table = PackTable::Read(*options->table, faults);
  if (!table) {
    PrintFaults(faults, err);
    return kFaults;
  }
  return Validate(*options, *table, *options->packs, out, err);
}

std::vector<engine::BundleAsset> PackTool::PackAssets(const PackInfo& pack, const LevelSources& sources, const std::string& tableFile,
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

// A reader (the pack server, a running game) never sees half a pack: write aside, then rename.
bool PackTool::WriteAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream o(temp, std::ios::binary | std::ios::trunc);
    if (!o.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !o.flush()) return false;
  }
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

int PackTool::Build(const Options& o, std::ostream& out, std::ostream& err) {
  std::vector<PackFault> faults;
  auto table = PackTable::Read(*o.table, faults);
  LevelSources sources = LevelSourceCompiler::CompileDirectory(*o.sources, faults);
  if (!table || !faults.empty()) {
    PrintFaults(faults, err);
    return kFaults;
  }
  for (auto& pack : table->packs) {
    std::string bytes;
    try {
      bytes = engine::ContentBundle::Write(PackAssets(pack, sources, o.table->string(), faults));
    } catch (const engine::ContentError& e) {
      faults.push_back({(*o.out / pack.id).string(), "-", "-", e.what()});
      continue;
    }
    bool written = WriteAtomically(*o.out / pack.id, bytes);
    if (written && pack.isIncludedInBuilt && o.includedOut) written = WriteAtomically(*o.includedOut / pack.id, bytes);
    if (!written) faults.push_back({(*o.out / pack.id).string(), "-", "-", "cannot be written"});
  }
  PrintFaults(faults, err);
  int status = Validate(o, *table, *o.out, out, err);
  return faults.empty() ? status : kFaults;
}

int PackTool::Validate(const Options& o, const PackTable& table, const std::filesystem::path& packs, std::ostream& out, std::ostream& err) {
  PackValidator::Options v;
  v.levels = o.levels.value_or(table.totalNumberOfLevels.value_or(v.levels));
  // An explicit option wins over the game's configured stage marks, which win over the default.
  v.stageMarks = o.stageMarks.value_or(table.stageMarks.value_or(v.stageMarks));
  auto faults = PackValidator::Validate(table, o.table->string(), packs, v);
  PrintFaults(faults, err);
  if (!faults.empty()) return kFaults;
  out << "tobin-pack: " << table.packs.size() << " packs sound in " << packs.string() << "\n";
  return kOk;
}

}  // namespace tools
