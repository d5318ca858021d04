#pragma once
// What money rain and hearts share: while the component is enabled, one piece is spawned each
// time the time since the last spawn reaches the current pause, and the next pause is drawn
// uniformly between minWaitRate and maxWaitRate. The pause drawn last is kept across a disable, so
// an effect enabled again waits that long before its first piece (a new effect's first pause is 0:
// its first piece comes in its first frame). Disabling stops the tweens of every piece and
// destroys them all at once, so a closed panel leaves no pieces behind; a piece's own scheduled
// destruction then finds nothing. Pieces are children of the component's UI object, placed in its
// local UI coordinates; everything runs on the game clock. A piece template names its picture;
// `findSprite` gives the picture for a name, as a level's scenes find theirs (no finder, or a name
// it lacks: the piece shows its colour).
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/time/Tween.h"

class CelebrationEffect : public engine::Component {
 public:
  float minWaitRate = 0;  // seconds
  float maxWaitRate = 0;
  float rainCounter = 0;    // seconds since the last spawn
  float nextMoneyRate = 0;  // the pause before the next spawn
  bool isRaining = false;
  std::function<engine::SpriteRef(const std::string&)> findSprite;  // the pieces' pictures; set in the scene

  // Pieces alive now (spawned and not yet destroyed).
  std::size_t LivePieces() const;

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  virtual void Spawn() = 0;
  // A new piece from one of `templates` (picked at random) under this object; null when there are none.
  engine::GameObject* Instantiate(const std::vector<engine::TemplateRef>& templates);
  // Keeps the tween so that a disable can stop it.
  void Track(engine::GameObject* piece, engine::Tween tween);
  void DestroyAfter(engine::GameObject* piece, float seconds);

 private:
  struct Piece {
    engine::Ref<engine::GameObject> object;
    std::vector<engine::Tween> tweens;
  };
  engine::Co CoDestroyAfter(engine::Ref<engine::GameObject> piece, float seconds);
  std::vector<Piece> pieces_;
};
