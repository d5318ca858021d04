#pragma once
// Runs the headless driver in this process on a data folder with the build's assets, the script
// given as text, and keeps its output as JSON lines.
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessDriver.h"

namespace testing_support {

struct DriverLines {
  int status = -1;
  std::vector<nlohmann::json> lines;
  std::string err;
  std::vector<nlohmann::json> Kind(const std::string& k) const {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
      if (l["k"] == k) out.push_back(l);
    return out;
  }
  // Index of the first line equal to `line`, or the number of lines.
  std::size_t Find(const nlohmann::json& line) const {
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }
};

inline DriverLines Drive(const std::filesystem::path& dataDir, const std::string& script) {
  app::DriverOptions o;
  o.dataDir = dataDir;
  o.assetsDir = std::filesystem::path(TOBIN_BINARY_DIR) / "assets";
  o.script = "test";
  std::istringstream in(script);
  std::ostringstream out, err;
  DriverLines r{app::RunHeadless(o, in, out, err), {}, err.str()};
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) r.lines.push_back(nlohmann::json::parse(line));
  return r;
}

}  // namespace testing_support
