#pragma once
// The content tool's check of the home: the "home" section of the game's configuration file (the
// file the tool reads its pack table from), read by the game's own reader (home/HomeContent), with
// every rule it breaks listed, not only the first: a camera placement count that differs from the
// map count, a map without objects, an object without looks, a map with more objects than the bar
// has buttons, and two objects that would write one stored key. A file without a "home" section
// (a bare pack table) has nothing to check. Faults read "<file>: home: <field>: <what>".
//
// A build also makes the home's pictures file (the section's picturesFile, among the app's
// built-in files) from SOURCES/home and PICTURES/home, as every pictures file is made (PicturesFile);
// each picture the home names must be one of its sprites.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "home/HomeContent.h"
#include "tools/PackFault.h"

namespace tools {

// Appends the faults of the home section of `configFile` to `faults`; the home as read when the
// section's shape could be read.
std::optional<HomeContent> CheckHome(const std::filesystem::path& configFile, std::vector<PackFault>& faults);

// The assets of the home's pictures file, in name order, each sprite with its PNG bytes; faults for
// a broken sprites file, drawing or picture, and for a picture `home` names that is not among them.
std::vector<engine::BundleAsset> HomePictureAssets(const HomeContent& home, const std::filesystem::path& configFile,
                                                   const std::filesystem::path& sourcesDir, const std::filesystem::path& picturesDir,
                                                   std::vector<PackFault>& faults);

// The faults of a written pictures file (its bytes, named `file`) for `home`, read as the game reads it.
std::vector<PackFault> CheckHomePictures(const std::string& bytes, const std::string& file, const HomeContent& home);

}  // namespace tools
