#pragma once
// The balance of a story, the figures a writer keeps in range so that no single habit (always the
// first answer, never the third) carries a player through, and the ranges the content tool warns
// about. Counted over the levels a game plays, each stage once:
//   - of the stages with one right answer, answer 1 and answer 2 are each right in 40 to 60 %;
//   - "either" (both answers right) stays below a third of all stages;
//   - a third answer and a rewarded answer each on about one stage in four (20 to 30 %);
//   - at least three levels whose special-case choice is followed, later in that level or in the
//     next one, by a scene with a SpecialCaseOnOff (so the choice is seen to matter).
// These are warnings, not faults: a story out of balance still plays.
#include <map>
#include <memory>
#include <string>
#include <vector>

struct LevelSO;

namespace tools {

struct StoryBalance {
  int levels = 0;
  int stages = 0;
  int oneRightAnswer = 0;  // stages whose rightAnswer is 1 or 2
  int answer1Right = 0;
  int answer2Right = 0;
  int either = 0;          // rightAnswer 0
  int thirdAnswers = 0;
  int rewardedAnswers = 0;
  std::vector<int> followedChoices;  // levels whose special-case choice a later scene follows

  static constexpr int kMinFollowedChoices = 3;

  // `levels` by level number; a level's "next" is the one numbered one more.
  static StoryBalance Of(const std::map<int, std::shared_ptr<const LevelSO>>& levels);
  // The figures, one a line, each with the range it should keep.
  std::string Report() const;
  // One line for each figure out of its range; empty when all are in.
  std::vector<std::string> Warnings() const;
};

}  // namespace tools
