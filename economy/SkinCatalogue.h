#pragma once
// The skin catalogue and its terms as the designers set them: section "skins" of assets/game.json.
// The game's scene builders and the content tool read it with this code, so a catalogue one of
// them accepts the other accepts too.
//
//   "skins": {"modelsFile": "skins",
//             "skins": ["Skin 0", "Skin 1", ...],
//             "buttons": [{}, {"needsMoneyToOpen": true, "price": 300},
//                         {"needsLevelToOpen": true, "neededLevelToOpen": 5}, ...],
//             "skinLevelRewards": [{"skinIndex": 5, "skinLevelIndexes": [2, 3, 4, 5]}, ...]}
//
// `modelsFile` names the file of the skins' source models among the app's built-in files (a plain
// file name, as a pack id is). `skins` lists, in catalogue order, the model of each skin (a
// template of that file); skin 0 is the one a fresh install wears. `buttons` holds one skin
// button's terms per skin, in the same order: the level gate (a level number from 1) and the
// price (from 0), each given only together with its flag; a skin neither gated nor sold waits
// for nothing but its advert, unless it is a prize. `skinLevelRewards` lists, in priority order,
// the skins won by passing runs of levels: the skin's index in the catalogue and the level
// numbers, at least one. A prize is never also for sale: its button takes no terms (the shop
// shows it locked at the level that wins it), and a prize with terms is refused.
// Faults are FieldErrors naming the field ("skins.buttons", "skins.skinLevelRewards[1].skinIndex").
#include <cstdint>
#include <string>
#include <vector>

#include "economy/SkinLevelRewardStruct.h"
#include "engine/base/FieldReader.h"

struct SkinButtonTerms {
  bool needsLevelToOpen = false;
  std::int32_t neededLevelToOpen = 0;
  bool needsMoneyToOpen = false;
  std::int32_t price = 0;
};

struct SkinCatalogue {
  static constexpr int kMaxSkins = 1000;
  static constexpr int kMaxLevel = 1000000;
  static constexpr int kMaxPrice = 1000000000;

  std::string modelsFile = "skins";
  std::vector<std::string> skins;
  std::vector<SkinButtonTerms> buttons;
  std::vector<SkinLevelRewardStruct> skinLevelRewards;

  // Reads section "skins" of the configuration `game` is reading.
  static SkinCatalogue Read(engine::FieldReader& game);
};
