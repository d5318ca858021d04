// The balance figures on a small story made in the test, where each count can be checked by hand.
#include "tools/StoryBalance.h"

#include <gtest/gtest.h>

#include "content/LevelSO.h"
#include "tools/StoryCheck.h"

namespace {

using tools::StoryBalance;

// A bare scene with one child, Hero, and on request a SpecialCaseOnOff whose case1Object points at
// that child. The component is the sole difference between the two forms, so it alone decides
// whether a scene counts as having variants. Each call builds a new template, so no two scenes
// share one.
engine::TemplateRef Scene(bool variant) {
  auto t = std::make_shared<engine::ObjectTemplate>();
  t->name = "scene";
  engine::ObjectTemplate child;
  child.name = "Hero";
  if (variant) t->components.push_back({"SpecialCaseOnOff", {{"case1Object", "Hero"}}});
  t->children.push_back(child);
  return t;
}

// A stage written as "1", "2" or "0" (the right answer), then flags: t third answer, r rewarded
// answer, s special-case choice, v a variant in its intro, w a variant in its success scene, q a
// question without its mark.
Stage Make(const std::string& code) {
  // The digit has to come first, as rightAnswer is that character minus '0'; an empty code would
  // give -48. The flags are looked up with find, so their order is free: "0st" and "0ts" both give
  // rightAnswer 0 with a third answer and a special-case choice.
  Stage s;
  s.rightAnswer = code[0] - '0';
  s.hasThirdAnswer = code.find('t') != std::string::npos;
  s.hasRewardedAnswer = code.find('r') != std::string::npos;
  s.isSpecialCaseSelection = code.find('s') != std::string::npos;
  s.pdIntro = Scene(code.find('v') != std::string::npos);
  s.pdSuccess = Scene(code.find('w') != std::string::npos);
  // No flag puts a variant in the fail scene, so in these stories a choice can be followed in an
  // intro or a success scene.
  s.pdFail = Scene(false);
  s.questText = code.find('q') != std::string::npos ? "He waits." : "Does he wait?";
  return s;
}

std::map<int, std::shared_ptr<const LevelSO>> Story(const std::vector<std::vector<std::string>>& levels) {
  std::map<int, std::shared_ptr<const LevelSO>> story;
  // Keys and names count from 1 while the vector counts from 0: levels[0] becomes key 1, "Level
  // 1". The keys have no gaps, so the level after n is n + 1 until the story ends.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    auto level = std::make_shared<LevelSO>();
    level->name = "Level " + std::to_string(i + 1);
    for (auto& code : levels[i]) level->stages.push_back(Make(code));
    story[static_cast<int>(i + 1)] = level;
  }
  return story;
}

TEST(StoryBalance, CountsEachFigureOnASmallStory) {
  // 10 stages: answer 1 right in 3, answer 2 in 3, either in 4; 2 third answers (20 %, just in), 3
  // rewarded (30 %, just in).
  // Level 1's choice is followed in its own later stage, level 3's in level 4, level 4's nowhere
  // (its variant stands before the choice), level 5's only two levels on (level 7 is not there).
  auto story = Story({{"0s", "1t", "2v"}, {"1r", "2"}, {"0s"}, {"2v", "0s"}, {"1rt", "0sr"}});
  // By hand: 1t, 1r and 1rt make three stages with answer 1 right, 2v, 2 and 2v three with answer
  // 2, and the four codes starting with 0 are the either stages. Level 1 has 2v after its 0s, and
  // level 3 finds the 2v that opens level 4, hence the followed levels 1 and 3.
  StoryBalance b = StoryBalance::Of(story);
  EXPECT_EQ(b.levels, 5);
  EXPECT_EQ(b.stages, 10);
  EXPECT_EQ(b.answer1Right, 3);
  EXPECT_EQ(b.answer2Right, 3);
  // The shares of answers 1 and 2 are taken of these 6 stages, the other shares of all 10. That is
  // why 3 stages read as 50 % in one report line and 30 % in another.
  EXPECT_EQ(b.oneRightAnswer, 6);
  EXPECT_EQ(b.either, 4);
  EXPECT_EQ(b.thirdAnswers, 2);
  EXPECT_EQ(b.rewardedAnswers, 3);
  EXPECT_EQ(b.followedChoices, (std::vector<int>{1, 3}));
  EXPECT_EQ(b.Report(),
            "balance of 10 stages in 5 levels:\n"
            "  answer 1 right: 3 of the 6 stages with one right answer (50 %; 40-60 % wanted)\n"
            "  answer 2 right: 3 of the 6 stages with one right answer (50 %; 40-60 % wanted)\n"
            "  either answer right: 4 of 10 stages (40 %; below 33 % wanted)\n"
            "  third answer: 2 of 10 stages (20 %; 20-30 % wanted)\n"
            "  rewarded answer: 3 of 10 stages (30 %; 20-30 % wanted)\n"
            "  special-case choices followed by variants: 2 levels (1, 3; at least 3 wanted)\n");
  // Just the two figures out of range give a line. The third answers at 20 % and the rewarded ones
  // at 30 % sit on their edges and stay silent.
  EXPECT_EQ(b.Warnings(), (std::vector<std::string>{
                              "either answer is right in 4 of 10 stages (40 %); keep it below a third",
                              "2 levels (1, 3) have a special-case choice that a later scene of the level or the next one follows "
                              "with a SpecialCaseOnOff; at least 3 are wanted"}));
}

// The ranges hold at their edges exactly, without rounding: 2 of 5 is 40 % and in, 1 of 3 either is
// a third and out, 1 of 5 third answers is 20 % and in, 3 of 10 is 30 % and in.
TEST(StoryBalance, RangesAreCheckedOnTheCountsAtTheirEdges) {
  // Expected warnings are given by their beginnings, in the order Warnings() returns them, so a
  // case fixes which figures warn and with what counts but not the advice that follows.
  struct Case {
    const char* name;
    StoryBalance b;
    std::vector<std::string> warningStarts;
  };
  // Fills the figures directly, without a story, so that exact shares can be set. The stage total
  // is derived from the first three counts: make(4, 4, 2, 3, 2, 3) has 10 stages, 3 of them with a
  // third answer, which is 30 %.
  auto make = [](int a1, int a2, int either, int third, int rewarded, int followed) {
    StoryBalance b;
    b.answer1Right = a1;
    b.answer2Right = a2;
    b.oneRightAnswer = a1 + a2;
    b.either = either;
    b.stages = a1 + a2 + either;
    b.thirdAnswers = third;
    b.rewardedAnswers = rewarded;
    for (int i = 0; i < followed; ++i) b.followedChoices.push_back(i + 1);
    return b;
  };
  // With no stages at all, the lower bounds still warn, because 0 of 0 does not reach them, while
  // the either share, which has just an upper bound, does not. In the 61 to 39 case the other
  // counts are taken of 110 stages, so 30 third answers are 27 % and stay in.
  const std::vector<Case> cases = {
      {"all in, at the edges", make(2, 3, 2, 2, 2, 3), {}},  // 7 stages: third 2/7 = 29 %, either 2/7
      {"answer 1 at 40 %, answer 2 at 60 %", make(4, 6, 3, 3, 3, 3), {}},
      {"answer 2 just under 40 %", make(61, 39, 10, 30, 30, 3), {"answer 1 is right in 61", "answer 2 is right in 39"}},
      {"either exactly a third", make(1, 1, 1, 1, 1, 3), {"either answer is right in 1 of 3 stages (33 %)", "a third answer is offered in 1 of 3", "a rewarded answer is offered in 1 of 3"}},
      {"third answers at 30 %, rewarded at 20 %", make(4, 4, 2, 3, 2, 3), {}},
      {"third answers just over 30 %", make(4, 4, 2, 4, 2, 3), {"a third answer is offered in 4 of 10"}},
      {"no stage with one right answer", make(0, 0, 0, 0, 0, 3),
       {"answer 1 is right in 0 of the 0", "answer 2 is right in 0 of the 0", "a third answer", "a rewarded answer"}},
      {"two followed choices", make(4, 4, 2, 2, 2, 2), {"2 levels (1, 2) have a special-case choice"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto warnings = c.b.Warnings();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(warnings.size(), c.warningStarts.size()) << c.b.Report();
    // rfind with position 0 can match at the very start or not at all, so this tests for a prefix.
    for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_EQ(warnings[i].rfind(c.warningStarts[i], 0), 0u) << warnings[i];
  }
}

// The story checks' fault lines on a small story.
std::vector<std::string> Found(const std::vector<std::vector<std::string>>& levels) {
  // The callback turns a level number into the file name that opens each fault line, so level 1 is
  // reported under level-1.json.
  std::vector<std::string> lines;
  for (auto& f : tools::StoryCheck::Levels(Story(levels), [](int n) { return "level-" + std::to_string(n) + ".json"; })) lines.push_back(f.Line());
  return lines;
}

TEST(StoryCheckOfStages, EachChoiceHasItsOwnOutcomeAndEveryScenePlays) {
  // The whole list of lines is compared, so a case also proves that its story raises no further
  // fault. In "0sw" the variant is in the choice's own success scene, which already counts as
  // following it; in "1v", "0s" the variant comes one stage too early.
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> story;
    std::vector<std::string> found;
  } cases[] = {
      {"one right answer each, a branch followed later: sound", {{"1", "0s", "2v"}, {"1t", "2w"}}, {}},
      {"either without a branch: answer 2 plays answer 1's success and the fail scene never plays",
       {{"1", "0"}},
       {"level-1.json: Level 1: stages[1].fail: is never played: with rightAnswer 0 and no specialCaseSelection answers 1 and 2 both "
        "play the success scene; make the stage a story branch (each answer its own scene) or give it one right answer"}},
      {"either without a branch but a third answer: the fail scene plays, the choice still changes nothing",
       {{"0t"}},
       {"level-1.json: Level 1: stages[0].rightAnswer: 0 without specialCaseSelection: answer 2 plays answer 1's success scene, so "
        "the choice has no outcome of its own; make the stage a story branch or give it one right answer"}},
      {"a branch with a third answer: the wrong answer plays answer 2's success",
       {{"0st"}},
       {"level-1.json: Level 1: stages[0].thirdAnswer: plays the fail scene, which on a story branch with rightAnswer 0 is answer 2's "
        "success: the wrong answer would show a right one's outcome; leave the third answer out or give the stage one right answer"}},
      {"a branch with one right answer may have a third answer", {{"1st", "2v"}}, {}},
      {"variants before any choice stay as written forever",
       {{"1v", "0s"}},
       {"level-1.json: Level 1: stages[0].intro.variants: follow no choice: no special-case stage comes before this scene, so both "
        "variants always show as written"}},
      {"a choice's own outcome scenes and the next level follow it", {{"1", "0sw"}, {"2v"}}, {}},
      {"a question without its mark",
       {{"1q"}},
       {"level-1.json: Level 1: stages[0].question: is not a question: 'He waits.' ends without a question mark"}},
  };
  for (auto& c : cases) EXPECT_EQ(Found(c.story), c.found) << c.what;
}

TEST(StoryCheckOfStages, AQuestionMayEndInQuotesOrSpaces) {
  // The plain stage gives no faults, so whatever the changed questions below give comes from their
  // text.
  EXPECT_EQ(Found({{"1"}}), std::vector<std::string>{});
  std::map<int, std::shared_ptr<const LevelSO>> story;
  auto level = std::make_shared<LevelSO>();
  level->name = "Level 1";
  // Closing quotes and spaces after the mark are passed over, so the first two are accepted. The
  // third has a mark but ends on a full stop, and the empty one has none: stages 2 and 3, counted
  // from 0.
  for (const char* q : {"'Shall we?' ", "\"Now?\"", "Why? Because.", ""}) {
    Stage s = Make("1");
    s.questText = q;
    level->stages.push_back(s);
  }
  story[1] = level;
  auto found = tools::StoryCheck::Levels(story, [](int) { return "f"; });
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].field, "stages[2].question");
  EXPECT_EQ(found[1].field, "stages[3].question");
}

}  // namespace
