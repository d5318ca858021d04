#pragma once
// A cell of the level select grid: one level index and one of three looks (playable with its
// number, locked, or beyond the last level). Only a playable cell raises the direct selection; the
// panel, listening to the same channel, closes itself and gives the tick.
#include <cstdint>

#include "channels/ButtonLevelChannels.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

class ButtonLevel : public engine::Component, public ButtonLevelChannels {
 public:
  enum class EButtonLevelState : std::int32_t {
    Selectable = 0,
    Locked = 1,
    NoLevelExist = 2,
  };

  engine::Ref<engine::GameObject> imgCanPlay;
  engine::Ref<engine::Text> txtLevelIndex;
  engine::Ref<engine::GameObject> imgLocked;
  engine::Ref<engine::GameObject> imgNoLevelExist;
  // The ring round the level the player is on, so the grid says where he stands.
  engine::Ref<engine::GameObject> imgCurrent;
  // Until the panel sets it, a cell names no level and a tap on it does nothing.
  std::int32_t buttonLevelIndex = -1;
  EButtonLevelState buttonLevelState = EButtonLevelState::NoLevelExist;

  void Init(int newButtonLevelIndex, EButtonLevelState newButtonLevelState);
  void BtnSelectLevel();
  void MarkCurrent(bool current);
};
