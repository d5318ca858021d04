/*
 * Looks a template's name up in a fixed table of builder functions and runs the match inside a
 * build scope. Has and Instantiate share that lookup, so they agree on which names exist.
 */
#include "sdk/screens/SdkTemplates.h"

#include <array>
#include <string>
#include <utility>

#include "engine/scene/World.h"
#include "sdk/abtest/ABTestTemplates.h"
#include "sdk/consent/DataCanvasTemplate.h"
#include "sdk/analytics/SdkLog.h"

namespace Tandem {

namespace {

using Build = engine::GameObject* (*)(engine::World&, engine::GameObject* parent);

// The array's length is written out: a further row without raising it does not compile, and a
// length above the rows given adds entries with an empty name and a null builder.
constexpr std::array<std::pair<std::string_view, Build>, 4> kTemplates{{
    {"ABTestCanvas", &BuildABTestCanvas},
    {"ABTestElement", &BuildABTestElement},
    {"ABTestGroupButton", &BuildABTestGroupButton},
    {"DataCanvas", &BuildDataCanvas},
}};

Build Find(std::string_view name) {
  for (const auto& [templateName, build] : kTemplates)
    if (templateName == name) return build;
  return nullptr;
}

}  // namespace

bool SdkTemplates::Has(std::string_view name) { return Find(name) != nullptr; }

engine::GameObject* SdkTemplates::Instantiate(engine::World& world, std::string_view name, engine::GameObject* parent) {
  Build build = Find(name);
  // Leaves before the scope opens, so an unknown name builds nothing.
  if (!build) {
    SdkLog(LogLevel::ERROR, "no SDK scene template named '" + std::string(name) + "'");
    return nullptr;
  }
  engine::World::BuildScope scope(world);  // components wake once the whole tree and its wiring exist
  return build(world, parent);
}

}  // namespace Tandem
