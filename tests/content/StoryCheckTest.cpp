// The story checks of a level's source (Scenes), one planted fault a case; the checks of stages as a
// pack gives them (Levels) are with the balance's, on its small stories (StoryBalanceTest.cpp).
#include "tools/StoryCheck.h"

#include <gtest/gtest.h>


namespace {

using nlohmann::json;
using tools::PackFault;
using tools::StoryCheck;

TEST(StoryCheck, NamesMatchWholeWordsCaseAside) {
  EXPECT_TRUE(StoryCheck::Names("He finds Mira at her stall.", "Mira"));
  EXPECT_TRUE(StoryCheck::Names("Mira's stall is shut.", "mira"));
  EXPECT_TRUE(StoryCheck::Names("The station hall is dry.", "station hall"));
  EXPECT_FALSE(StoryCheck::Names("Such admiration.", "Mira"));
  EXPECT_FALSE(StoryCheck::Names("Two stations down.", "station"));
  EXPECT_FALSE(StoryCheck::Names("anything", ""));
}

const tools::SpriteRoles kRoles = {
    {"mira", {true, false, {"Mira"}, {140, 300}}},
    {"officer", {true, false, {"officer"}, {150, 330}}},
    {"station", {false, true, {"station", "station hall"}, {1080, 1920}}},
    {"street-day", {false, true, {"Mill Street"}, {1080, 1920}}},
    {"street-rain", {false, true, {"Mill Street"}, {1080, 1920}}},
};

// A one-stage level whose intro is `intro`; its other scenes plain.
json Level(json intro) {
  json plain = {{"duration", 2}};
  return {{"level", 4},
          {"stages", json::array({{{"question", "Does he?"}, {"answers", {"a", "b"}}, {"rightAnswer", 1}, {"idle", plain},
                                   {"intro", std::move(intro)}, {"success", plain}, {"fail", plain}}})}};
}

std::vector<std::string> SceneFaults(json intro) {
  std::vector<std::string> lines;
  for (auto& f : StoryCheck::Scenes(Level(std::move(intro)), "level-04.json", kRoles, 140, 330)) lines.push_back(f.Line());
  return lines;
}

TEST(StoryCheck, ScenesShowWhatTheirCaptionsNameAndKeepPeopleApart) {
  const json mira = {{"name", "Mira"}, {"sprite", "mira"}, {"at", {300, -260}}};
  const json officer = {{"name", "Officer"}, {"sprite", "officer"}, {"at", {-300, -245}}};
  struct Case {
    const char* what;
    json intro;
    std::vector<std::string> found;
  } cases[] = {
      {"the caption's place and person are there, apart",
       {{"duration", 3}, {"background", "station"}, {"caption", "Mira waits in the station hall."}, {"props", {mira}}},
       {}},
      {"a named place on another background",
       {{"duration", 3}, {"background", "street-rain"}, {"caption", "The station hall is dry."}},
       {"level-04.json: Level 4: stages[0].intro.caption: names the place 'station', which the background 'street-rain' does not show"}},
      {"the default background is Mill Street",
       {{"duration", 3}, {"caption", "Morning on Mill Street."}},
       {}},
      {"a named person no prop shows",
       {{"duration", 3}, {"caption", "He hands it to the officer."}, {"props", {mira}}},
       {"level-04.json: Level 4: stages[0].intro.caption: names 'officer', whom no prop of the scene shows"}},
      {"a person shown only in one branch of the variants",
       {{"duration", 3}, {"caption", "Mira thanks him."}, {"props", {mira, officer}}, {"variants", {{{"case1", "Mira"}, {"case2", "Officer"}}}}},
       {"level-04.json: Level 4: stages[0].intro.caption: names 'Mira', whom the scene shows only in branch 1 of its variants: after "
        "answer 2 the caption names someone who is not there"}},
      {"Tobin named in a scene without him",
       {{"duration", 3}, {"caption", "Tobin is gone."}, {"hero", false}},
       {"level-04.json: Level 4: stages[0].intro.caption: names 'Tobin', but the scene leaves the hero out"}},
      {"two people drawn within each other",
       {{"duration", 3}, {"props", {mira, {{"name", "Mira2"}, {"sprite", "mira"}, {"at", {260, -250}}}}}},
       {"level-04.json: Level 4: stages[0].intro.props: 'Mira' (mira) and 'Mira2' (mira) are drawn within each other for 3 s from 0 s; "
        "place people apart (half a figure's width at least)"}},
      {"a person standing inside the hero once he has walked there",
       {{"duration", 4}, {"hero", {{"from", {0, -250}}, {"to", {300, -250}}}}, {"props", {mira}}},
       {"level-04.json: Level 4: stages[0].intro.props: 'Hero' (Tobin) and 'Mira' (mira) are drawn within each other for 0.9 s from "
        "3.1 s; place people apart (half a figure's width at least)"}},
      {"a passer-by crossing behind the hero is no fault",
       {{"duration", 4},
        {"props", {{{"name", "Stranger"}, {"sprite", "mira"}, {"at", {-700, -260}}}}},
        {"tracks", {{"curves", {{{"target", "Stranger"}, {"property", "anchoredPosition.x"}, {"keys", {{0, -700}, {4, 700}}}}}}}}},
       {}},
      {"people apart in time are no fault",
       {{"duration", 4},
        {"props",
         {{{"name", "Mira"}, {"sprite", "mira"}, {"at", {0, -260}}, {"until", 2}},
          {{"name", "Officer"}, {"sprite", "officer"}, {"at", {0, -245}}, {"from", 2}}}},
        {"hero", false}},
       {}},
      {"a pair of variants never shows together",
       {{"duration", 3},
        {"hero", false},
        {"props", {{{"name", "Mira"}, {"sprite", "mira"}, {"at", {0, -260}}}, {{"name", "Officer"}, {"sprite", "officer"}, {"at", {0, -245}}}}},
        {"variants", {{{"case1", "Mira"}, {"case2", "Officer"}}}}},
       {}},
  };
  for (auto& c : cases) EXPECT_EQ(SceneFaults(c.intro), c.found) << c.what;
}

}  // namespace
