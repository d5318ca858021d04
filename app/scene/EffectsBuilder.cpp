/*
 * Turns the effect sections of game.json into spawners of falling notes and popping hearts. Read
 * takes the pause bounds and piece looks, with pictures known by name only; TakePictures then
 * swaps in the real sprites, and the two Build functions turn the looks into object templates plus
 * a lookup from picture name to sprite. TakePictures has to run before building, because a piece
 * without its own size takes its size from the loaded picture.
 */
#include "app/scene/EffectsBuilder.h"

#include <map>
#include <memory>
#include <string>

#include "engine/assets/Template.h"
#include "engine/base/FieldReader.h"
#include "engine/scene/SceneBuilder.h"
#include "services/HeartParticle.h"
#include "services/MoneyRain.h"

namespace app {

namespace {

// Short enough for a lively effect, long enough that pieces stay few.
constexpr double kShortestPause = 0.01, kLongestPause = 60;

PieceLook ReadPiece(engine::FieldReader& piece) {
  PieceLook look;
  if (piece.Has("picture")) {
    look.picture.name = piece.Text("picture");
    if (look.picture.name.empty()) piece.Fail("picture", "must name a picture of the screen's pictures file (leave the field out for none)");
  }
  // A size is read when given, and demanded when there is no picture to take one from. A piece
  // with a picture and no size leaves `size` empty, and Size() falls back to the picture.
  if (piece.Has("size") || look.picture.name.empty()) {
    auto size = piece.Numbers("size", 2, 1, 4000);
    look.size = engine::Vec2{static_cast<float>(size[0]), static_cast<float>(size[1])};
  }
  if (piece.Has("color")) {
    auto c = piece.Numbers("color", 4, 0, 1);
    look.color = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
  }
  return look;
}

// A piece is a picture that lets taps through to the panel's buttons.
std::vector<engine::TemplateRef> Templates(const std::string& name, const std::vector<PieceLook>& looks) {
  std::vector<engine::TemplateRef> out;
  for (const PieceLook& look : looks) {
    auto t = std::make_shared<engine::ObjectTemplate>();
    t->name = name;
    engine::RectTransform rect;
    // Fixed at this moment: a picture taken into the look later would not change the template's
    // size.
    rect.sizeDelta = look.Size();
    t->rect = rect;
    nlohmann::json image = {{"color", {look.color.r, look.color.g, look.color.b, look.color.a}}};
    // The template carries only the picture's name; the effect's findSprite resolves it, so both
    // must be made from the same list of pieces.
    if (!look.picture.name.empty()) image["sprite"] = look.picture.name;
    t->components.push_back({"Image", std::move(image)});
    out.push_back(std::move(t));
  }
  return out;
}

// What the effect's pieces look their pictures up in: the pieces' own sprites, by name.
std::function<engine::SpriteRef(const std::string&)> PieceSprites(const std::vector<PieceLook>& looks) {
  // The map is shared by every copy of the returned function and owns copies of the sprites, so
  // the lookup keeps working after the config is gone. emplace keeps the first entry, so pieces
  // naming the same picture share one sprite.
  auto sprites = std::make_shared<std::map<std::string, engine::SpriteRef>>();
  for (const PieceLook& look : looks)
    if (!look.picture.name.empty()) sprites->emplace(look.picture.name, std::make_shared<const engine::Sprite>(look.picture));
  return [sprites](const std::string& name) -> engine::SpriteRef {
    auto it = sprites->find(name);
    return it == sprites->end() ? nullptr : it->second;
  };
}

// Works for any effect with these three fields. The templates are set by the callers, as their
// field is called prefsMoney in one effect and prefsHeart in the other.
template <class Effect>
void SetPauses(Effect& effect, const EffectConfig& config) {
  effect.minWaitRate = config.minWaitRate;
  effect.maxWaitRate = config.maxWaitRate;
  effect.findSprite = PieceSprites(config.pieces);
}

}  // namespace

engine::Vec2 PieceLook::Size() const {
  // A 120 by 60 picture with no size given yields {120, 60}; a given size wins even when its
  // proportions differ from the picture's.
  return size ? *size : engine::Vec2{static_cast<float>(picture.width), static_cast<float>(picture.height)};
}

EffectConfig EffectConfig::Read(engine::FieldReader& effect) {
  EffectConfig c;
  c.minWaitRate = static_cast<float>(effect.Number("minWaitRate", kShortestPause, kLongestPause));
  c.maxWaitRate = static_cast<float>(effect.Number("maxWaitRate", kShortestPause, kLongestPause));
  // Equal bounds pass, which gives a constant pause.
  if (c.maxWaitRate < c.minWaitRate) effect.Fail("maxWaitRate", "must be at least minWaitRate");
  const auto& pieces = effect.Require("pieces");
  if (!pieces.is_array() || pieces.empty()) effect.Fail("pieces", "must be a non-empty list of pieces");
  effect.Objects("pieces", [&](engine::FieldReader& piece, std::size_t) { c.pieces.push_back(ReadPiece(piece)); });
  effect.Finish();
  return c;
}

std::vector<EffectConfig::Fault> EffectConfig::TakePictures(const std::function<engine::SpriteRef(const std::string&)>& find,
                                                            const std::string& field, const std::string& source) {
  std::vector<Fault> faults;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A reference, so a found sprite replaces the name-only one inside the config itself. A
    // missing one leaves the look as it was and the loop goes on, collecting a fault for each. The
    // index counts pieces without a picture too, so it matches the position in the file's list.
    engine::Sprite& picture = pieces[i].picture;
    if (picture.name.empty()) continue;
    if (engine::SpriteRef found = find(picture.name))
      picture = *found;
    else
      faults.push_back({field + ".pieces[" + std::to_string(i) + "].picture",
                        "names the picture '" + engine::Excerpt(picture.name) + "', which " + source + " does not hold"});
  }
  return faults;
}

MoneyRain* BuildMoneyRain(engine::SceneBuilder& b, engine::GameObject* panel, const EffectConfig& config) {
  auto* rain = b.Object("moneyRain", panel).Anchors({0.5f, 1}, {0.5f, 1}).Box({0, 0}, {1000, 0}).Add<MoneyRain>();
  SetPauses(*rain, config);
  rain->prefsMoney = Templates("banknote", config.pieces);
  return rain;
}

HeartParticle* BuildHeartParticle(engine::SceneBuilder& b, engine::GameObject* panel, engine::Vec2 at, const EffectConfig& config) {
  auto* hearts = b.Object("heartParticle", panel).Box(at, {0, 0}).Add<HeartParticle>();
  SetPauses(*hearts, config);
  hearts->prefsHeart = Templates("heart", config.pieces);
  return hearts;
}

}  // namespace app
