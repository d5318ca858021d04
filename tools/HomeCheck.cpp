#include "tools/HomeCheck.h"

#include <fstream>
#include <sstream>

#include "tools/PicturesFile.h"

namespace tools {

namespace {

std::vector<PackFault> TableFaults(const std::string& origin, const std::vector<HomeContent::Fault>& found) {
  std::vector<PackFault> faults;
  for (const HomeContent::Fault& f : found) faults.push_back(PackFault::OfTable({origin, f.field, f.what}));
  return faults;
}

}  // namespace

std::optional<HomeContent> CheckHome(const std::filesystem::path& configFile, std::vector<PackFault>& faults) {
  const std::string origin = configFile.string();
  try {
    std::ifstream in(configFile, std::ios::binary);
    if (!in) return std::nullopt;  // the pack table's reader has said so already
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json root = engine::ParseStrictJson(text.str(), origin);
    if (!root.is_object() || !root.contains("home")) return std::nullopt;
    engine::FieldReader config(root, origin);
    HomeContent home = HomeContent::ReadShape(config);
    for (PackFault& f : TableFaults(origin, home.Faults())) faults.push_back(std::move(f));
    return home;
  } catch (const engine::FieldError& e) {
    // A document the parser refuses is the pack table's fault to report; a bad home section is ours.
    if (e.field.rfind("home", 0) == 0) faults.push_back(PackFault::OfTable(e));
  }
  return std::nullopt;
}

std::vector<engine::BundleAsset> HomePictureAssets(const HomeContent& home, const std::filesystem::path& configFile,
                                                   const std::filesystem::path& sourcesDir, const std::filesystem::path& picturesDir,
                                                   std::vector<PackFault>& faults) {
  return PicturesFileAssets(home, configFile, sourcesDir, picturesDir, faults);
}

std::vector<PackFault> CheckHomePictures(const std::string& bytes, const std::string& file, const HomeContent& home) {
  return CheckPicturesFile(bytes, file, home);
}

}  // namespace tools
