// The game components that content (level packs) may use, registered for templates and signals.
#include "core/ContentComponents.h"

#include <optional>

#include "core/SpecialCaseOnOff.h"
#include "core/TimelineEventHandler.h"
#include "engine/assets/Template.h"
#include "engine/base/FieldReader.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/timeline/SignalRegistry.h"

namespace {

using nlohmann::json;
using Paths = std::vector<std::string>;

// The handler is a hook for the end signal and carries no settings: its fields are empty.
void ReadTimelineEventHandler(engine::JsonView fields) { engine::FieldReader(fields, "fields").Finish(); }

struct SpecialCaseOnOffFields {
  std::optional<std::string> case1Object, case2Object;  // object paths in the instance ("" is its root)
};

// With `paths`, each named object must be one of the template's.
SpecialCaseOnOffFields ReadSpecialCaseOnOff(engine::JsonView fields, const Paths* paths) {
  engine::FieldReader r(fields, "fields");
  auto path = [&](const char* key) { return engine::ReadObjectPath(r, key, paths); };
  SpecialCaseOnOffFields f{path("case1Object"), path("case2Object")};
  r.Finish();
  return f;
}

}  // namespace

void RegisterContentComponents() {
  engine::RegisterEngineComponents();
  engine::SignalRegistry::Register<TimelineEventHandler>("TimelineEventHandler.EndIntroAnimation",
                                                         &TimelineEventHandler::EndIntroAnimation);
  engine::ComponentRegistry::Register(
      "TimelineEventHandler",
      [](engine::GameObject& o, engine::JsonView fields, const engine::InstanceContext&) {
        ReadTimelineEventHandler(fields);
        o.AddComponent<TimelineEventHandler>();
      },
      [](engine::JsonView fields, const Paths&) { ReadTimelineEventHandler(fields); });
  engine::ComponentRegistry::Register(
      "SpecialCaseOnOff",
      [](engine::GameObject& o, engine::JsonView fields, const engine::InstanceContext& ctx) {
        SpecialCaseOnOffFields f = ReadSpecialCaseOnOff(fields, nullptr);
        auto* s = o.AddComponent<SpecialCaseOnOff>();
        if (f.case1Object) s->case1Object = ctx.Resolve(*f.case1Object);
        if (f.case2Object) s->case2Object = ctx.Resolve(*f.case2Object);
      },
      [](engine::JsonView fields, const Paths& paths) { ReadSpecialCaseOnOff(fields, &paths); });
}
