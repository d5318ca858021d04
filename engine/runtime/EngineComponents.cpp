#include "engine/runtime/EngineComponents.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/assets/Template.h"
#include "engine/ui/Text.h"
#include "engine/timeline/TimelineJson.h"
#include "engine/timeline/TimelinePlayer.h"

namespace engine {

namespace {

void RequireObject(const nlohmann::json& f) {
  if (!f.is_object()) throw ContentError("fields must be an object");
}

Color ReadColor(const nlohmann::json& f, const char* key, Color def) {
  if (!f.contains(key)) return def;
  auto& c = f.at(key);
  if (!c.is_array() || c.size() != 4) throw ContentError(std::string("'") + key + "' must be [r,g,b,a]");
  for (auto& v : c)
    if (!v.is_number()) throw ContentError(std::string("'") + key + "' must hold numbers");
  return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
}

template <class T>
T Read(const nlohmann::json& f, const char* key, T def) {
  if (!f.contains(key)) return def;
  auto& v = f.at(key);
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) throw ContentError(std::string("'") + key + "' must be true or false");
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (!v.is_number()) throw ContentError(std::string("'") + key + "' must be a number");
  } else {
    if (!v.is_string()) throw ContentError(std::string("'") + key + "' must be a text");
  }
  return v.get<T>();
}

}  // namespace

void RegisterEngineComponents() {
  ComponentRegistry::Register(
      "TimelinePlayer",
      [](GameObject& o, const nlohmann::json& f, const InstanceContext&) {
        auto* p = o.AddComponent<TimelinePlayer>();
        p->asset = std::make_shared<const TimelineAsset>(TimelineFromJson(f.at("timeline")));
        p->playOnAwake = f.value("playOnAwake", false);
      },
      [](const nlohmann::json& f, const std::vector<std::string>& paths) {
        if (!f.contains("timeline")) throw ContentError("'timeline' is missing");
        Read(f, "playOnAwake", false);
        ValidateTimeline(TimelineFromJson(f.at("timeline")), paths);
      });
  ComponentRegistry::Register(
      "Text",
      [](GameObject& o, const nlohmann::json& f, const InstanceContext&) {
        auto* t = o.AddComponent<Text>();
        t->text = f.value("text", std::string());
        t->fontSize = f.value("fontSize", 36.0f);
        t->color = ReadColor(f, "color", t->color);
      },
      [](const nlohmann::json& f, const std::vector<std::string>&) {
        RequireObject(f);
        Read(f, "text", std::string());
        Read(f, "fontSize", 36.0f);
        ReadColor(f, "color", {});
      });
  ComponentRegistry::Register(
      "Image",
      [](GameObject& o, const nlohmann::json& f, const InstanceContext& ctx) {
        auto* i = o.AddComponent<Image>();
        std::string sprite = f.value("sprite", std::string());
        if (!sprite.empty() && ctx.findSprite) i->sprite = ctx.findSprite(sprite);
        i->color = ReadColor(f, "color", i->color);
        i->fillAmount = f.value("fillAmount", 1.0f);
        i->raycastTarget = f.value("raycastTarget", false);
      },
      [](const nlohmann::json& f, const std::vector<std::string>&) {
        Read(f, "sprite", std::string());
        ReadColor(f, "color", {});
        Read(f, "fillAmount", 1.0f);
        Read(f, "raycastTarget", false);
      });
  ComponentRegistry::Register(
      "CanvasGroup",
      [](GameObject& o, const nlohmann::json& f, const InstanceContext&) {
        auto* g = o.AddComponent<CanvasGroup>();
        g->alpha = f.value("alpha", 1.0f);
        g->blocksRaycasts = f.value("blocksRaycasts", false);
        g->interactable = f.value("interactable", false);
      },
      [](const nlohmann::json& f, const std::vector<std::string>&) {
        Read(f, "alpha", 1.0f);
        Read(f, "blocksRaycasts", false);
        Read(f, "interactable", false);
      });
}

}  // namespace engine
