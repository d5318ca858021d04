/*
 * Turns an effect's config into a component ready to spawn pieces. The looks become templates that
 * name their sprite, and the same looks fill a lookup from that name to the sprite, so both must
 * come from the same config. The two builders differ in where the object stands and which list of
 * templates they fill.
 */
#include "app/scene/EffectsBuilder.h"

#include <map>
#include <memory>
#include <string>

#include "engine/assets/Template.h"
#include "engine/scene/SceneBuilder.h"
#include "services/HeartParticle.h"
#include "services/MoneyRain.h"

namespace app {

namespace {

// A piece is a picture that lets taps through to the panel's buttons.
std::vector<engine::TemplateRef> Templates(const std::string& name, const std::vector<PieceLook>& looks) {
  // One template per look, in the config's order, all under the same name.
  std::vector<engine::TemplateRef> out;
  for (const PieceLook& look : looks) {
    auto t = std::make_shared<engine::ObjectTemplate>();
    t->name = name;
    engine::RectTransform rect;
    rect.sizeDelta = look.Size();
    t->rect = rect;
    nlohmann::json image = {{"color", {look.color.r, look.color.g, look.color.b, look.color.a}}};
    // A look without a picture name leaves the sprite key out, and PieceSprites skips it too, so
    // no lookup is made under an empty name.
    if (!look.picture.name.empty()) image["sprite"] = look.picture.name;
    t->components.push_back({"Image", std::move(image)});
    out.push_back(std::move(t));
  }
  return out;
}

// What the effect's pieces look their pictures up in: the pieces' own sprites, by name.
std::function<engine::SpriteRef(const std::string&)> PieceSprites(const std::vector<PieceLook>& looks) {
  // The map is held by shared pointer because the returned function outlives this call. When two
  // looks share a picture name, emplace keeps the first. A name not in the map gives null.
  auto sprites = std::make_shared<std::map<std::string, engine::SpriteRef>>();
  for (const PieceLook& look : looks)
    if (!look.picture.name.empty()) sprites->emplace(look.picture.name, std::make_shared<const engine::Sprite>(look.picture));
  return [sprites](const std::string& name) -> engine::SpriteRef {
    auto it = sprites->find(name);
    return it == sprites->end() ? nullptr : it->second;
  };
}

// A template, so one body serves both effects, which need just the same three field names.
template <class Effect>
void SetPauses(Effect& effect, const EffectConfig& config) {
  effect.minWaitRate = config.minWaitRate;
  effect.maxWaitRate = config.maxWaitRate;
  effect.findSprite = PieceSprites(config.pieces);
}

}  // namespace

MoneyRain* BuildMoneyRain(engine::SceneBuilder& b, engine::GameObject* panel, const EffectConfig& config) {
  auto* rain = b.Object("moneyRain", panel).Anchors({0.5f, 1}, {0.5f, 1}).Box({0, 0}, {1000, 0}).Add<MoneyRain>();
  SetPauses(*rain, config);
  rain->prefsMoney = Templates("banknote", config.pieces);
  return rain;
}

HeartParticle* BuildHeartParticle(engine::SceneBuilder& b, engine::GameObject* panel, engine::Vec2 at, const EffectConfig& config) {
  // No size of its own: the object marks a point.
  auto* hearts = b.Object("heartParticle", panel).Box(at, {0, 0}).Add<HeartParticle>();
  SetPauses(*hearts, config);
  hearts->prefsHeart = Templates("heart", config.pieces);
  return hearts;
}

}  // namespace app
