/*
 * Counts how right answers, extra answers and special-case choices are spread over a story's
 * levels, then words the counts as a report or as warnings. Of walks the level map once and fills
 * a fresh StoryBalance; Report and Warnings only read it, so they can be called in either order
 * afterwards. Both print rounded percentages, while the decision to warn rests on the exact
 * counts.
 */
#include "tools/StoryBalance.h"

#include <cmath>
#include <functional>

#include "content/LevelSO.h"
#include "tools/StoryCheck.h"

namespace tools {

namespace {

bool StageHasVariant(const Stage& s) {
  // Pointers let the list hold the stage's own references without copying them. A scene that is
  // not set tests false and is skipped before it is dereferenced.
  for (const engine::TemplateRef* t : {&s.pdIntroIdle, &s.pdIntro, &s.pdSuccess, &s.pdFail, &s.pdRewardedAnswer})
    if (*t && StoryCheck::HasVariant(**t)) return true;
  return false;
}

// Whole per cent, rounded, for the report; the checks compare the counts themselves.
std::string Percent(int part, int whole) {
  // The dash stands in for a division by zero. Rounding can hide a miss: 121 of 201 prints as 60
  // %, yet Within refuses it for a limit of 60, since 12100 is more than 12060.
  return whole == 0 ? "-" : std::to_string(static_cast<int>(std::lround(100.0 * part / whole))) + " %";
}

// part / whole within [low, high] per cent, exactly (no rounding at the edges).
bool Within(int part, int whole, int low, int high) { return whole > 0 && part * 100 >= low * whole && part * 100 <= high * whole; }

std::string Levels(const std::vector<int>& levels) {
  std::string text;
  for (int n : levels) text += (text.empty() ? "" : ", ") + std::to_string(n);
  return text.empty() ? "none" : text;
}

}  // namespace

StoryBalance StoryBalance::Of(const std::map<int, std::shared_ptr<const LevelSO>>& levels) {
  StoryBalance b;
  for (auto& [number, level] : levels) {
    if (!level) continue;
    ++b.levels;
    // Kept per level, so a level is listed once however many of its choices are followed.
    bool followed = false;
    for (std::size_t i = 0; i < level->stages.size(); ++i) {
      const Stage& s = level->stages[i];
      ++b.stages;
      if (s.rightAnswer == 0) ++b.either;
      if (s.rightAnswer == 1) ++b.answer1Right;
      if (s.rightAnswer == 2) ++b.answer2Right;
      b.thirdAnswers += s.hasThirdAnswer;
      b.rewardedAnswers += s.hasRewardedAnswer;
      // The counts above come first, so this skips only the search for a follower.
      if (!s.isSpecialCaseSelection || followed) continue;
      // Starts at the stage after the choice: variants in the choice's own scenes do not count.
      for (std::size_t j = i + 1; j < level->stages.size() && !followed; ++j) followed = StageHasVariant(level->stages[j]);
      // Looks up the number itself, not the next map entry: with levels 4 and 6 but no 5, level 4
      // has no next level.
      auto next = levels.find(number + 1);
      if (next != levels.end() && next->second)
        for (auto& later : next->second->stages) followed = followed || StageHasVariant(later);
    }
    if (followed) b.followedChoices.push_back(number);
  }
  b.oneRightAnswer = b.answer1Right + b.answer2Right;
  return b;
}

std::string StoryBalance::Report() const {
  const std::string all = " of " + std::to_string(stages) + " stages (";
  return "balance of " + std::to_string(stages) + " stages in " + std::to_string(levels) + " levels:\n" +
         "  answer 1 right: " + std::to_string(answer1Right) + " of the " + std::to_string(oneRightAnswer) +
         " stages with one right answer (" + Percent(answer1Right, oneRightAnswer) + "; 40-60 % wanted)\n" +
         "  answer 2 right: " + std::to_string(answer2Right) + " of the " + std::to_string(oneRightAnswer) +
         " stages with one right answer (" + Percent(answer2Right, oneRightAnswer) + "; 40-60 % wanted)\n" +
         "  either answer right: " + std::to_string(either) + all + Percent(either, stages) + "; below 33 % wanted)\n" +
         "  third answer: " + std::to_string(thirdAnswers) + all + Percent(thirdAnswers, stages) + "; 20-30 % wanted)\n" +
         "  rewarded answer: " + std::to_string(rewardedAnswers) + all + Percent(rewardedAnswers, stages) + "; 20-30 % wanted)\n" +
         "  special-case choices followed by variants: " + std::to_string(followedChoices.size()) + " levels (" +
         Levels(followedChoices) + "; at least " + std::to_string(kMinFollowedChoices) + " wanted)\n";
}

std::vector<std::string> StoryBalance::Warnings() const {
  std::vector<std::string> w;
  const std::string all = " of " + std::to_string(stages) + " stages (";
  // The two shares add up to the whole, so both warnings come together: 7 of 10 for one answer
  // leaves 3 of 10 for the other.
  for (auto [n, right] : {std::pair<int, int>{1, answer1Right}, {2, answer2Right}})
    if (!Within(right, oneRightAnswer, 40, 60))
      w.push_back("answer " + std::to_string(n) + " is right in " + std::to_string(right) + " of the " + std::to_string(oneRightAnswer) +
                  " stages with one right answer (" + Percent(right, oneRightAnswer) +
                  "); keep each of answers 1 and 2 right in 40-60 %, so always tapping one of them fails");
  // Multiplying avoids rounding: 10 of 30 warns, 9 of 30 does not. Without the test on stages, an
  // empty story would warn here, as 0 >= 0.
  if (stages > 0 && either * 3 >= stages)
    w.push_back("either answer is right in " + std::to_string(either) + all + Percent(either, stages) + "); keep it below a third");
  // Both ends are allowed: of 40 stages, 8 to 12 pass.
  if (!Within(thirdAnswers, stages, 20, 30))
    w.push_back("a third answer is offered in " + std::to_string(thirdAnswers) + all + Percent(thirdAnswers, stages) +
                "); about one stage in four (20-30 %) is wanted");
  if (!Within(rewardedAnswers, stages, 20, 30))
    w.push_back("a rewarded answer is offered in " + std::to_string(rewardedAnswers) + all + Percent(rewardedAnswers, stages) +
                "); about one stage in four (20-30 %) is wanted");
  if (static_cast<int>(followedChoices.size()) < kMinFollowedChoices)
    w.push_back(std::to_string(followedChoices.size()) + " levels (" + Levels(followedChoices) +
                ") have a special-case choice that a later scene of the level or the next one follows with a SpecialCaseOnOff; at least " +
                std::to_string(kMinFollowedChoices) + " are wanted");
  return w;
}

}  // namespace tools
