#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/base/Math.h"

namespace engine {
class FieldReader;
}

namespace app {

// One piece template: {"picture": NAME, "size": [w, h], "color": [r, g, b, a]}. The picture is
// optional; without one the piece is a flat rectangle of its colour and needs a size. With one,
// the size defaults to the picture's pixel size (a size given scales it) and the colour tints it
// (default white: the picture as drawn).
struct PieceLook {
  engine::Sprite picture;  // only its name until ServicesConfig::TakePictures; no name: none
  std::optional<engine::Vec2> size;
  engine::Color color;

  // The size it is drawn at: the one given, else the picture's.
  engine::Vec2 Size() const;
};

// "playerServices.moneyRain" and "playerServices.heartParticle" of game.json: the pause bounds
// between two spawns (seconds, min ≤ max) and the pieces to pick from.
struct EffectConfig {
  struct Fault {
    std::string field;  // from the file's top: "playerServices.moneyRain.pieces[1].picture"
    std::string what;
  };

  float minWaitRate = 0.2f;
  float maxWaitRate = 0.5f;
  std::vector<PieceLook> pieces;

  static EffectConfig Read(engine::FieldReader& effect);
  // Replaces each named picture by the sprite `find` gives for its name; a fault for each name it
  // gives none for. `field` is the effect's own ("playerServices.moneyRain"); `source` says where
  // the pictures were looked for.
  std::vector<Fault> TakePictures(const std::function<engine::SpriteRef(const std::string&)>& find, const std::string& field,
                                  const std::string& source);
};

}  // namespace app
