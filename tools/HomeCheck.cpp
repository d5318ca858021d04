/*
 * Checks the home section of a configuration file and hands the work on its pictures to the
 * functions shared by the pictures files.
 */
#include "tools/HomeCheck.h"

#include "tools/PicturesFile.h"
#include "tools/TableSection.h"

namespace tools {

namespace {

// Adds the configuration file as origin, so each fault can be traced to its source.
std::vector<PackFault> TableFaults(const std::string& origin, const std::vector<HomeContent::Fault>& found) {
  std::vector<PackFault> faults;
  for (const HomeContent::Fault& f : found) faults.push_back(PackFault::OfTable({origin, f.field, f.what}));
  return faults;
}

}  // namespace

std::optional<HomeContent> CheckHome(const std::filesystem::path& configFile, std::vector<PackFault>& faults) {
  const std::string origin = configFile.string();
  return ReadTableSection(configFile, "home", faults, [&](engine::FieldReader& config) {
    // The rules run on a home whose shape has been read. One that breaks them is still returned,
    // so a caller has to look at `faults` and not only at whether there is a result.
    HomeContent home = HomeContent::ReadShape(config);
    for (PackFault& f : TableFaults(origin, home.Faults())) faults.push_back(std::move(f));
    return home;
  });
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
