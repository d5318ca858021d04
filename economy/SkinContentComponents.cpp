/*
 * Registers how an AnimationSkinLoader is built from a template's fields and how those fields are
 * checked beforehand. Both go through ReadLoader, so the check and the build accept the same keys;
 * only the check passes the template's object paths to compare with. The build attaches the loader
 * first and fills in its renderers later, once the other components exist.
 */
#include "economy/SkinContentComponents.h"

#include <optional>
#include <string>
#include <vector>

#include "economy/AnimationSkinLoader.h"
#include "engine/assets/Template.h"
#include "engine/base/FieldReader.h"

namespace {

using nlohmann::json;
using Paths = std::vector<std::string>;

// The five parts in the order of the component's fields, then the model's root.
constexpr const char* kPartFields[] = {"capSkinnedMeshRenderer", "headSkinnedMeshRenderer", "bodySkinnedMeshRenderer",
                                       "trousersSkinnedMeshRenderer", "shoesSkinnedMeshRenderer"};

// An empty optional means the field was not given, and the build then leaves the loader's own
// reference untouched.
struct LoaderFields {
  std::optional<std::string> parts[5];
  std::optional<std::string> drifterTransform;
};

// With `paths`, each named object must be one of the template's.
LoaderFields ReadLoader(engine::JsonView fields, const Paths* paths) {
  engine::FieldReader r(fields, "fields");
  auto path = [&](const char* key) { return engine::ReadObjectPath(r, key, paths); };
  LoaderFields f;
  // Slot i belongs to kPartFields[i], and the targets array in the build must keep the same order,
  // or a cap's renderer would land in the head's field.
  for (std::size_t i = 0; i < 5; ++i) f.parts[i] = path(kPartFields[i]);
  f.drifterTransform = path("drifterTransform");
  r.Finish();
  return f;
}

}  // namespace

void RegisterSkinContentComponents() {
  engine::ComponentRegistry::Register(
      "AnimationSkinLoader",
      [](engine::GameObject& o, engine::JsonView fields, const engine::InstanceContext& ctx) {
        LoaderFields f = ReadLoader(fields, nullptr);
        auto* loader = o.AddComponent<AnimationSkinLoader>();
        if (f.drifterTransform) loader->drifterTransform = ctx.Resolve(*f.drifterTransform);
        // The delayed step holds a Ref, not a bare pointer, so it can tell when the loader is
        // gone. The context is captured by reference and must outlive that step.
        engine::Ref<AnimationSkinLoader> ref = loader;
        // The parts' renderers are made after this component (children after parents).
        ctx.AfterComponents([ref, f, &ctx] {
          AnimationSkinLoader* l = ref.get();
          if (!l) return;
          engine::Ref<engine::SkinnedMeshRenderer>* targets[] = {&l->capSkinnedMeshRenderer, &l->headSkinnedMeshRenderer,
                                                                 &l->bodySkinnedMeshRenderer, &l->trousersSkinnedMeshRenderer,
                                                                 &l->shoesSkinnedMeshRenderer};
          // A part whose path resolves to no object keeps the reference it had.
          for (std::size_t i = 0; i < 5; ++i)
            if (f.parts[i])
              if (engine::GameObject* part = ctx.Resolve(*f.parts[i])) *targets[i] = part->GetComponent<engine::SkinnedMeshRenderer>();
        });
      },
      [](engine::JsonView fields, const Paths& paths) { ReadLoader(fields, &paths); });
}
