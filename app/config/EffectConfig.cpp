/*
 * Turns an effect's JSON object into pause bounds and piece templates, then swaps picture names
 * for real sprites in a second pass. Read() leaves a named piece with a sprite that holds just its
 * name; TakePictures() looks that name up and overwrites the whole sprite. The order matters for
 * PieceLook::Size(), which falls back on the sprite's width and height when the piece gives no
 * size.
 */
#include "app/config/EffectConfig.h"

#include "engine/base/FieldReader.h"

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
  // A piece without a picture has no pixel size to fall back on, so its "size" is asked for
  // whether or not the key is there.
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

}  // namespace

engine::Vec2 PieceLook::Size() const {
  return size ? *size : engine::Vec2{static_cast<float>(picture.width), static_cast<float>(picture.height)};
}

EffectConfig EffectConfig::Read(engine::FieldReader& effect) {
  EffectConfig c;
  c.minWaitRate = static_cast<float>(effect.Number("minWaitRate", kShortestPause, kLongestPause));
  c.maxWaitRate = static_cast<float>(effect.Number("maxWaitRate", kShortestPause, kLongestPause));
  // Equal bounds pass: 0.5 with 0.5 is accepted, a minimum of 0.5 with a maximum of 0.2 is not.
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
    engine::Sprite& picture = pieces[i].picture;
    // Flat pieces are skipped but still counted, so an unknown name in the second piece is
    // reported as pieces[1] even when the first has no picture.
    if (picture.name.empty()) continue;
    if (engine::SpriteRef found = find(picture.name))
      picture = *found;
    else
      faults.push_back({field + ".pieces[" + std::to_string(i) + "].picture",
                        "names the picture '" + engine::Excerpt(picture.name) + "', which " + source + " does not hold"});
  }
  return faults;
}

}  // namespace app
