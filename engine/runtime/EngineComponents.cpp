/*
 * Registers five component kinds by name, each with a function that builds the component on an
 * object and one that checks a template's fields. Both go through the same reader, which turns the
 * JSON into a plain struct; the check discards that struct, the build copies it into a new
 * component. Readers that deal with object paths take the template's path list when checking and
 * null when building, so unknown paths are reported by the check alone.
 */
#include "engine/runtime/EngineComponents.h"

#include <algorithm>
#include <optional>

#include "engine/assets/SkinnedMesh.h"
#include "engine/assets/Template.h"
#include "engine/base/FieldReader.h"
#include "engine/scene/GameObject.h"
#include "engine/timeline/TimelineJson.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

using nlohmann::json;
using Paths = std::vector<std::string>;

// Each kind's fields are read by one function, used both to check a template and to build it, so
// what passes the check is exactly what the build uses. Faults name the field inside `fields`;
// ComponentRegistry::ValidateTemplate puts the component's place in front.

Color ReadColor(FieldReader& r, const char* key, Color def) {
  // Only an absent key gives the default; a key that is there must supply all four channels.
  if (!r.Has(key)) return def;
  auto c = r.Numbers<4>(key, 0, 1);
  return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
}

struct TimelinePlayerFields {
  TimelineAsset timeline;
  bool playOnAwake = false;
};
// `paths` is handed on to ReadTimeline: the template's object paths during a check, null during a
// build.
TimelinePlayerFields ReadTimelinePlayer(JsonView fields, const Paths* paths) {
  FieldReader r(fields, "fields");
  TimelinePlayerFields f;
  FieldReader timeline = r.Object("timeline");
  f.timeline = ReadTimeline(timeline, paths);
  f.playOnAwake = r.Bool("playOnAwake", false);
  r.Finish();
  return f;
}

struct TextFields {
  std::string text;
  float fontSize = 36;
  Color color;
};
TextFields ReadText(JsonView fields) {
  FieldReader r(fields, "fields");
  TextFields f;
  f.text = r.Text("text", "");
  // The struct's own initial value serves as the default, so a missing size gives 36.
  f.fontSize = static_cast<float>(r.Number("fontSize", f.fontSize, 1, 1000));
  f.color = ReadColor(r, "color", Color{});  // a graphic's own default: white
  r.Finish();
  return f;
}

struct ImageFields {
  std::string sprite;  // empty: none
  Color color;
  float fillAmount = 1;
  bool raycastTarget = false;
};
ImageFields ReadImage(JsonView fields) {
  FieldReader r(fields, "fields");
  ImageFields f;
  if (r.Has("sprite")) {
    f.sprite = r.Text("sprite");
    // An empty name is refused here, so an empty `sprite` in the result can only mean that the
    // field was left out.
    if (f.sprite.empty()) r.Fail("sprite", "must name a sprite (leave the field out for none)");
  }
  f.color = ReadColor(r, "color", Color{});
  f.fillAmount = static_cast<float>(r.Number("fillAmount", 1, 0, 1));
  f.raycastTarget = r.Bool("raycastTarget", false);
  r.Finish();
  return f;
}

// A group that leaves out both flags gets false for each, and SceneView combines the flags with
// "and" on the way down, so such a group turns raycast blocking and interaction off for its whole
// subtree.
struct CanvasGroupFields {
  float alpha = 1;
  bool blocksRaycasts = false;
  bool interactable = false;
};
CanvasGroupFields ReadCanvasGroup(JsonView fields) {
  FieldReader r(fields, "fields");
  CanvasGroupFields f;
  f.alpha = static_cast<float>(r.Number("alpha", 1, 0, 1));
  f.blocksRaycasts = r.Bool("blocksRaycasts", false);
  f.interactable = r.Bool("interactable", false);
  r.Finish();
  return f;
}

// Object paths of the template ("" is its root); with `paths`, each must be one of them.
struct SkinnedMeshRendererFields {
  std::string mesh;                               // empty: none
  std::vector<std::optional<std::string>> bones;  // none: an empty slot
  // Optional because "" is a real path, the template's root, and so cannot stand for "not given".
  std::optional<std::string> rootBone;
};
SkinnedMeshRendererFields ReadSkinnedMeshRenderer(JsonView fields, const Paths* paths) {
  FieldReader r(fields, "fields");
  SkinnedMeshRendererFields f;
  // Throws when a path list was given and `p` is not in it; with a null list every path passes.
  // `where` is the place named in the fault.
  auto known = [&](std::string_view p, const std::string& where) {
    if (paths && std::find(paths->begin(), paths->end(), p) == paths->end())
      throw FieldError("fields", where, "names '" + Excerpt(p) + "', which is not an object path of the template");
  };
  if (r.Has("mesh")) {
    f.mesh = r.Text("mesh");
    if (f.mesh.empty()) r.Fail("mesh", "must name a mesh (leave the field out for none)");
  }
  f.bones.reserve(r.CountOf("bones"));
  if (r.Has("bones"))
    r.List("bones", [&](JsonView v, const std::string& path) {
      // A null keeps its place in the list, because SceneView pairs bone i with bind pose i. For
      // ["a", null, "b"], "b" must stay at index 2; dropping the null would give it the bind pose
      // of slot 1.
      if (v.is_null()) {
        f.bones.emplace_back();
        return;
      }
      // The type is tested before String() is called, so a number or object in the list is
      // reported with its own position.
      if (!v.is_string()) throw FieldError("fields", path, "must be an object path of the template, or null for an empty slot");
      known(v.String(), path);
      f.bones.emplace_back(std::string(v.String()));
    });
  if (r.Has("rootBone")) {
    f.rootBone = r.Text("rootBone");
    known(*f.rootBone, "rootBone");
  }
  r.Finish();
  return f;
}

}  // namespace

void RegisterEngineComponents() {
  ComponentRegistry::Register(
      "TimelinePlayer",
      [](GameObject& o, JsonView fields, const InstanceContext&) {
        // The fields are read before the component is added, here and in the builders below, so a
        // fault thrown by the reader leaves the object without a half-filled component.
        TimelinePlayerFields f = ReadTimelinePlayer(fields, nullptr);
        auto* p = o.AddComponent<TimelinePlayer>();
        p->asset = std::make_shared<const TimelineAsset>(std::move(f.timeline));
        p->playOnAwake = f.playOnAwake;
      },
      [](JsonView fields, const Paths& paths) { ReadTimelinePlayer(fields, &paths); });
  ComponentRegistry::Register(
      "Text",
      [](GameObject& o, JsonView fields, const InstanceContext&) {
        TextFields f = ReadText(fields);
        auto* t = o.AddComponent<Text>();
        t->text = std::move(f.text);
        t->fontSize = f.fontSize;
        t->color = f.color;
      },
      [](JsonView fields, const Paths&) { ReadText(fields); });
  ComponentRegistry::Register(
      "Image",
      [](GameObject& o, JsonView fields, const InstanceContext& ctx) {
        ImageFields f = ReadImage(fields);
        auto* i = o.AddComponent<Image>();
        // With no sprite named, or no finder in the context, the image keeps the sprite value it
        // was constructed with.
        if (!f.sprite.empty() && ctx.findSprite) i->sprite = ctx.findSprite(f.sprite);
        i->color = f.color;
        i->fillAmount = f.fillAmount;
        i->raycastTarget = f.raycastTarget;
      },
      [](JsonView fields, const Paths&) { ReadImage(fields); });
  ComponentRegistry::Register(
      "CanvasGroup",
      [](GameObject& o, JsonView fields, const InstanceContext&) {
        CanvasGroupFields f = ReadCanvasGroup(fields);
        auto* g = o.AddComponent<CanvasGroup>();
        g->alpha = f.alpha;
        g->blocksRaycasts = f.blocksRaycasts;
        g->interactable = f.interactable;
      },
      [](JsonView fields, const Paths&) { ReadCanvasGroup(fields); });
  ComponentRegistry::Register(
      "SkinnedMeshRenderer",
      [](GameObject& o, JsonView fields, const InstanceContext& ctx) {
        // Null skips the path check, so the paths go to ctx.Resolve below as they were written.
        SkinnedMeshRendererFields f = ReadSkinnedMeshRenderer(fields, nullptr);
        auto* m = o.AddComponent<SkinnedMeshRenderer>();
        if (!f.mesh.empty() && ctx.findMesh) m->sharedMesh = ctx.findMesh(f.mesh);
        // Adds one reference per slot, an empty one for a null, so the renderer's bones keep the
        // order and count of the template's list.
        for (auto& bone : f.bones) m->bones.push_back(bone ? Ref<GameObject>(ctx.Resolve(*bone)) : Ref<GameObject>());
        if (f.rootBone) m->rootBone = ctx.Resolve(*f.rootBone);
      },
      [](JsonView fields, const Paths& paths) { ReadSkinnedMeshRenderer(fields, &paths); });
}

}  // namespace engine
