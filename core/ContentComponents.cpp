// The game components that content (level packs) may use, registered for templates and signals.
#include "core/ContentComponents.h"
#include "core/SpecialCaseOnOff.h"
#include "core/TimelineEventHandler.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/timeline/SignalRegistry.h"
#include "engine/assets/Template.h"

namespace {

void CheckPath(const nlohmann::json& fields, const char* key, const std::vector<std::string>& paths) {
  if (!fields.contains(key)) return;
  auto& v = fields.at(key);
  if (!v.is_string()) throw engine::ContentError(std::string("'") + key + "' must be an object path");
  if (std::find(paths.begin(), paths.end(), v.get<std::string>()) == paths.end())
    throw engine::ContentError(std::string("'") + key + "' names '" + v.get<std::string>() + "', which is not in the template");
}

}  // namespace

void RegisterContentComponents() {
  engine::RegisterEngineComponents();
  engine::SignalRegistry::Register<TimelineEventHandler>("TimelineEventHandler.EndIntroAnimation",
                                                         &TimelineEventHandler::EndIntroAnimation);
  engine::ComponentRegistry::Register(
      "TimelineEventHandler",
      [](engine::GameObject& o, const nlohmann::json&, const engine::InstanceContext&) { o.AddComponent<TimelineEventHandler>(); },
      [](const nlohmann::json&, const std::vector<std::string>&) {});
  engine::ComponentRegistry::Register(
      "SpecialCaseOnOff",
      [](engine::GameObject& o, const nlohmann::json& f, const engine::InstanceContext& ctx) {
        auto* s = o.AddComponent<SpecialCaseOnOff>();
        if (f.contains("case1Object")) s->case1Object = ctx.Resolve(f.at("case1Object").get<std::string>());
        if (f.contains("case2Object")) s->case2Object = ctx.Resolve(f.at("case2Object").get<std::string>());
      },
      [](const nlohmann::json& f, const std::vector<std::string>& paths) {
        CheckPath(f, "case1Object", paths);
        CheckPath(f, "case2Object", paths);
      });
}
