#pragma once
// The content tool's check of the home: the "home" section of the game's configuration file (the
// file the tool reads its pack table from), read by the game's own reader (home/HomeContent), with
// every rule it breaks listed, not only the first: a camera placement count that differs from the
// map count, a map without objects, an object without looks, a map with more objects than the bar
// has buttons, and two objects that would write one stored key. A file without a "home" section
// (a bare pack table) has nothing to check. Faults read "<file>: home: <field>: <what>".
#include <filesystem>
#include <vector>

#include "tools/PackFault.h"

namespace tools {

// Appends the faults of the home section of `configFile` to `faults`.
void CheckHome(const std::filesystem::path& configFile, std::vector<PackFault>& faults);

}  // namespace tools
