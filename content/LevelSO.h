#pragma once
// The level content asset: a level's stages in play order, each with its texts and the timeline
// templates the stage flow instantiates. Read-only at run time; owned by the pack it came from
// (shared, so a level in play outlives an unloaded pack).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SkinnedMesh.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"

struct Stage {
  engine::TemplateRef pdIntroIdle;
  engine::TemplateRef pdIntro;
  engine::TemplateRef pdSuccess;
  engine::TemplateRef pdFail;
  std::string questText;
  std::string answer1Text;
  std::string answer2Text;
  bool isSpecialCaseSelection = false;
  bool hasThirdAnswer = false;
  std::string answer3Text;
  bool hasRewardedAnswer = false;
  engine::TemplateRef pdRewardedAnswer;
  std::string rewardedAnswerText;
  engine::SpriteRef rewardedAnswerSprite;  // may be empty: the picture is hidden
  std::int32_t rightAnswer = 0;            // 0: answers 1 and 2 are right; 1 or 2: only that one
};

struct LevelSO {
  std::string name;  // "Level N"
  std::vector<Stage> stages;
  // Sprites and meshes the level's templates name, from the pack the level came from.
  std::function<engine::SpriteRef(const std::string&)> findSprite;
  std::function<engine::MeshRef(const std::string&)> findMesh;
};
using LevelSORef = std::shared_ptr<const LevelSO>;
