#include "tools/HomeCheck.h"

#include <fstream>
#include <sstream>

#include "home/HomeContent.h"

namespace tools {

void CheckHome(const std::filesystem::path& configFile, std::vector<PackFault>& faults) {
  const std::string origin = configFile.string();
  try {
    std::ifstream in(configFile, std::ios::binary);
    if (!in) return;  // the pack table's reader has said so already
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json root = engine::ParseStrictJson(text.str(), origin);
    if (!root.is_object() || !root.contains("home")) return;
    engine::FieldReader config(root, origin);
    const HomeContent home = HomeContent::ReadShape(config);
    for (const HomeContent::Fault& f : home.Faults()) faults.push_back(PackFault::OfTable({origin, f.field, f.what}));
  } catch (const engine::FieldError& e) {
    // A document the parser refuses is the pack table's fault to report; a bad home section is ours.
    if (e.field.rfind("home", 0) == 0) faults.push_back(PackFault::OfTable(e));
  }
}

}  // namespace tools
