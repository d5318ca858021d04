#pragma once
// The content tool's check of the screen's pictures: the "playerServices" section of the game's
// configuration file (the file the tool reads its pack table from), read by the game's own reader
// (app::ServicesConfig), names the pictures of the screen's icons and of the celebration effects'
// pieces. A build makes the section's picturesFile, among the app's built-in files, from
// SOURCES/screen and PICTURES/screen (see PicturesFile); each picture an icon or a piece names must
// be one of its sprites. A file without a
// "playerServices" section (a bare pack table) has nothing to check. Faults read
// "<file>: playerServices: <field>: <what>".
#include <filesystem>
#include <optional>
#include <vector>

#include "app/config/ServicesConfig.h"
#include "tools/PackFault.h"

namespace tools {

// Appends the fault of the playerServices section of `configFile` to `faults`; the section as read
// when it is sound.
std::optional<app::ServicesConfig> CheckScreen(const std::filesystem::path& configFile, std::vector<PackFault>& faults);

}  // namespace tools
