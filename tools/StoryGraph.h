#pragma once
// A picture of the story for whoever writes it (`tobin-pack graph`): the levels as a map, one band
// a level, read from the level sources.
//   - Each stage is a box holding its question (as SVG text, so it can be searched and copied).
//   - Each answer is an arrow from its stage to the scene it plays, labelled with the answer: a
//     success (green), a fail (red, back to the level's start or a continue), a story branch's
//     scene (blue, "branch 1" / "branch 2"), the rewarded answer's (gold).
//   - The scenes that pass the stage join again in an arrow to the next stage; the last ones end
//     in the level's pay.
//   - A stage whose scenes follow an earlier choice (variants) is drawn with a dashed border.
//   - Rewards: the level's pay, and where the level counts towards a skin (the skin catalogue's
//     runs of levels), its step of the run; the run's last level is marked as winning the skin.
// The same sources and table always give the same bytes.
#include <map>
#include <string>

#include "economy/SkinCatalogue.h"
#include "tools/LevelSourceCompiler.h"

namespace tools {

class StoryGraph {
 public:
  // `levelPay`: the money a passed level pays (0: not shown).
  static std::string Svg(const LevelSources& sources, const SkinCatalogue& catalogue, int levelPay);
};

}  // namespace tools
