// The story checks of a level's source (Scenes), one planted fault a case; the checks of stages as a
// pack gives them (Levels) are with the balance's, on its small stories (StoryBalanceTest.cpp).
#include "tools/StoryCheck.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"
#include "tools/LevelSourceCompiler.h"


namespace {

using nlohmann::json;
using tools::PackFault;
using tools::StoryCheck;

// An apostrophe after the name ends the word, as in "Mira's", and one before it is a boundary when
// it opens a quotation. Between letters it joins them, so "o'clock" does not name a clock.
TEST(StoryCheck, NamesMatchWholeWordsCaseAside) {
  EXPECT_TRUE(StoryCheck::Names("He finds Mira at her stall.", "Mira"));
  EXPECT_TRUE(StoryCheck::Names("Mira's stall is shut.", "mira"));
  EXPECT_TRUE(StoryCheck::Names("The station hall is dry.", "station hall"));
  EXPECT_FALSE(StoryCheck::Names("Such admiration.", "Mira"));
  EXPECT_FALSE(StoryCheck::Names("Two stations down.", "station"));
  // An empty name matches nothing; taken as a plain substring it would be found in any text.
  EXPECT_FALSE(StoryCheck::Names("anything", ""));
  EXPECT_FALSE(StoryCheck::Names("Seven o'clock.", "clock"));
  EXPECT_TRUE(StoryCheck::Names("'Clock in,' she says.", "clock"));
}

// Mentions is looser than Names about endings and stricter about sense: a plural counts, a negated
// thing does not. One mention outside a negation is enough, so "No coin for the tram, so he counts
// his coins again." still mentions a coin. A negation reaches the words after it, and not past
// "but he has".
TEST(StoryCheck, MentionsTakePluralsAndLeaveOutWhatTheCaptionSaysIsMissing) {
  struct Case {
    const char* text;
    const char* name;
    bool mentioned;
  } cases[] = {
      {"He carries the crates in.", "crate", true},
      {"Two benches stand empty.", "bench", true},
      {"The station halls echo.", "station hall", true},
      {"A tourist stares at the board.", "star", false},  // "-es" only after a hissing end
      {"The crater is deep.", "crate", false},
      {"No umbrella today.", "umbrella", false},
      {"He left without his bag.", "bag", false},
      {"He has not a single coin.", "coin", false},
      {"There isn't a bench here.", "bench", false},
      {"'No bench,' he says.", "bench", false},
      {"No bread, but he has a bag.", "bag", true},
      {"No coin for the tram, so he counts his coins again.", "coin", true},  // missing once, there once
      {"The bread is gone, no more.", "bread", true},  // the negation comes after it
      {"He signs the same day.", "sign", false},         // after he, an -s form is a verb
      {"Two signs hang by the door.", "sign", true},
      {"He reads the sign.", "sign", true},
  };
  for (auto& c : cases) EXPECT_EQ(StoryCheck::Mentions(c.text, c.name), c.mentioned) << c.text << " / " << c.name;
}

// The arguments are the sprite's name, its aliases and the words it takes back. The result starts
// with the whole name, then its hyphen-separated parts, then the aliases, and the order matters to
// these comparisons.
TEST(StoryCheck, ASpriteAnswersToItsNameItsPartsAndItsAliases) {
  using W = std::vector<std::string>;
  EXPECT_EQ(StoryCheck::WordsOf("crate", {}, {}), (W{"crate"}));
  EXPECT_EQ(StoryCheck::WordsOf("coffee-cup", {"mug"}, {}), (W{"coffee-cup", "coffee", "cup", "mug"}));
  // Words are taken back case aside: "Day" removes the part "day" but leaves the whole name
  // "street-day".
  EXPECT_EQ(StoryCheck::WordsOf("street-day", {}, {"Day"}), (W{"street-day", "street"}));
  // "Bread" repeats the sprite's name in another case and is dropped, so a word is not listed
  // twice.
  EXPECT_EQ(StoryCheck::WordsOf("bread", {"roll", "Bread"}, {}), (W{"bread", "roll"}));
}

// The roles of the sprites.json fields, read from a file as the build reads them: the checks' fields
// stay out of the pictures' table, and a word taken back must be one the name gives.
TEST(StoryCheck, SpritesFileGivesEverySpriteItsWords) {
  testing_support::TempDir tmp;
  const auto file = tmp.path() / "sprites.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before ReadSprites opens it.
  std::ofstream(file) << R"({
    "bread": {"width": 140, "height": 140, "color": [1, 1, 1, 1], "aliases": ["roll", "loaves"]},
    "street-day": {"width": 1080, "height": 1920, "color": [1, 1, 1, 1], "place": ["Mill Street"], "notNames": ["day"]},
    "mira": {"width": 140, "height": 300, "color": [1, 1, 1, 1], "person": ["Mira"]},
    "cake": {"width": 140, "height": 140, "color": [1, 1, 1, 1], "notNames": ["pie"]}
  })";
  // Faults are collected rather than thrown, so the bad cake entry does not keep the other three
  // sprites from being read.
  std::vector<PackFault> faults;
  tools::SpriteRoles roles;
  auto table = tools::LevelSourceCompiler::ReadSprites(file, faults, &roles);
  // Has to hold before faults[0] is read.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Line(), file.string() + ": cake: notNames: 'pie' is not a word of the sprite's name; it only takes back a word the name gives");
  EXPECT_EQ(roles.at("bread").names, (std::vector<std::string>{"bread", "roll", "loaves"}));
  // A sprite with neither "person" nor "place" is a thing, which a caption may name only if it is
  // drawn.
  EXPECT_FALSE(roles.at("bread").person || roles.at("bread").place);
  // The place's own name comes first, then the words of the sprite's name less the "day" taken
  // back.
  EXPECT_EQ(roles.at("street-day").names, (std::vector<std::string>{"Mill Street", "street-day", "street"}));
  // Aliases are also kept apart as words to be matched as written, without plurals. "loaves" is
  // therefore an alias of its own, and the sprite's own name "bread" is not in this set.
  EXPECT_EQ(roles.at("bread").asWritten, (std::set<std::string>{"roll", "loaves"}));
  EXPECT_TRUE(roles.at("mira").asWritten.empty());
  EXPECT_EQ(roles.at("mira").names, (std::vector<std::string>{"Mira"}));
  // The table keeps the picture fields; the words go to the roles alone.
  EXPECT_FALSE(table.at("bread").contains("aliases"));
  EXPECT_FALSE(table.at("street-day").contains("notNames"));
  // A sprite with a fault is left out of the table altogether, not read in part.
  EXPECT_EQ(table.count("cake"), 0u);
}

// The fields are person, place, names, width and height, and the words matched as written. Two
// street sprites share the name Mill Street, so either one as background satisfies a caption that
// names it.
const tools::SpriteRoles kRoles = {
    {"mira", {true, false, {"Mira"}, {140, 300}, {}}},
    {"officer", {true, false, {"officer"}, {150, 330}, {}}},
    {"station", {false, true, {"station", "station hall"}, {1080, 1920}, {}}},
    {"street-day", {false, true, {"Mill Street"}, {1080, 1920}, {}}},
    {"street-rain", {false, true, {"Mill Street"}, {1080, 1920}, {}}},
};

// A one-stage level whose intro is `intro`; its other scenes plain.
json Level(json intro) {
  // Idle, success and fail have a duration and no caption or props, so they raise nothing and the
  // faults found belong to the intro.
  json plain = {{"duration", 2}};
  return {{"level", 4},
          {"stages", json::array({{{"question", "Does he?"}, {"answers", {"a", "b"}}, {"rightAnswer", 1}, {"idle", plain},
                                   {"intro", std::move(intro)}, {"success", plain}, {"fail", plain}}})}};
}

// Runs the scene check on a level around this intro and returns the fault lines. The level number
// 4 and the file name given here are what each expected line begins with.
std::vector<std::string> SceneFaults(json intro, const tools::SpriteRoles& roles = kRoles) {
  std::vector<std::string> lines;
  for (auto& f : StoryCheck::Scenes(Level(std::move(intro)), "level-04.json", roles, 140, 330)) lines.push_back(f.Line());
  return lines;
}

TEST(StoryCheck, ScenesShowWhatTheirCaptionsNameAndKeepPeopleApart) {
  // The two stand 600 apart, so scenes that use both as they are do not trip the check for
  // overlapping people.
  const json mira = {{"name", "Mira"}, {"sprite", "mira"}, {"at", {300, -260}}};
  const json officer = {{"name", "Officer"}, {"sprite", "officer"}, {"at", {-300, -245}}};
  // Distances explain the overlap cases. Mira and Mira2 are 40 apart, under half of Mira's width
  // of 140, for the whole 3 s. Where two people share x 0 the hero is left out, so just that pair
  // could meet; it passes because one leaves at 2 s as the other arrives, or because the variants
  // show one or the other. A prop named as case1 shows after answer 1, so a caption naming it has
  // nobody to point at after answer 2.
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
  // Comparing whole lists makes an empty one mean no fault of any kind, not just none of the kind
  // the case is about.
  for (auto& c : cases) EXPECT_EQ(SceneFaults(c.intro), c.found) << c.what;
}

// Things a caption names are drawn: as kRoles, with a few things and a night sky to fade in.
const tools::SpriteRoles kThings = [] {
  // Copies kRoles during static initialisation, which works because kRoles is defined earlier in
  // the same file; placed above it, this would copy a map not yet built.
  tools::SpriteRoles roles = kRoles;
  roles["crate"] = {false, false, StoryCheck::WordsOf("crate", {}, {}), {140, 140}, {}};
  // "roll" is both a name and a word matched as written, so "a roll" names the bread and "An apple
  // rolls" does not.
  roles["bread"] = {false, false, StoryCheck::WordsOf("bread", {"roll"}, {}), {140, 140}, {"roll"}};
  // As large as a background but not marked as a place, so it follows the rules for things and
  // counts as drawn when it is the background.
  roles["room"] = {false, false, StoryCheck::WordsOf("room", {}, {}), {1080, 1920}, {}};
  // With "shade" taken back, "night" remains, which street-night answers to as well. That gives
  // the cases a word shared by two sprites.
  roles["night-shade"] = {false, false, StoryCheck::WordsOf("night-shade", {}, {"shade"}), {1080, 1920}, {}};
  // As sprites.json gives them: the place's own names, then the words of the sprite's name.
  for (const char* street : {"street-day", "street-night", "street-rain"}) {
    std::vector<std::string> names = {"Mill Street"};
    // Taking back "day" matters to street-day alone; for the other two streets there is no such
    // part, and WordsOf leaves their words as they are.
    for (auto& w : StoryCheck::WordsOf(street, {}, {"day"})) names.push_back(w);
    // Assignment replaces the street-day and street-rain copied from kRoles and adds street-night,
    // so all three now answer to "street" besides Mill Street.
    roles[street] = {false, true, names, {1080, 1920}, {}};
  }
  // Both parts are taken back and just the whole name is left, so a caption may speak of a heart
  // or a reward with no picture of one.
  roles["reward-heart"] = {false, false, StoryCheck::WordsOf("reward-heart", {}, {"reward", "heart"}), {96, 96}, {}};
  return roles;
}();

TEST(StoryCheck, CaptionsNamingThingsHaveThemDrawn) {
  const json crate = {{"name", "Crate"}, {"sprite", "crate"}, {"at", {300, -340}}};
  const json bread = {{"name", "Bread"}, {"sprite", "bread"}, {"at", {-300, -340}}};
  // The line gives the sprite's word, "crate", although the caption says "crates".
  const std::string noCrate = "level-04.json: Level 4: stages[0].intro.caption: names 'crate', which no prop of the scene draws (sprite "
                              "'crate'); draw it, or say it is not there ('no crate')";
  // A full-size sprite such as street-night shows the night as a prop with "fill", but not as a
  // small picture placed at a point. When several sprites answer to a word, drawing one of them is
  // enough, and the fault line lists them all. In the variants case Crate is case2, so it is
  // absent after answer 1.
  struct Case {
    const char* what;
    json intro;
    std::vector<std::string> found;
  } cases[] = {
      {"crates named and none drawn", {{"duration", 3}, {"caption", "The baker carries heavy crates to the door."}}, {noCrate}},
      {"crates named and one drawn", {{"duration", 3}, {"caption", "The baker carries heavy crates."}, {"props", {crate}}}, {}},
      {"a crate said to be missing", {{"duration", 3}, {"caption", "No crate today, and not a single roll."}}, {}},
      {"an alias names its sprite",
       {{"duration", 3}, {"caption", "She hands him a roll."}},
       {"level-04.json: Level 4: stages[0].intro.caption: names 'roll', which no prop of the scene draws (sprite 'bread'); draw it, or say "
        "it is not there ('no roll')"}},
      {"an alias drawn", {{"duration", 3}, {"caption", "She hands him the roll."}, {"props", {bread}}}, {}},
      {"an alias stands as written, so a verb that looks like its plural names nothing",
       {{"duration", 3}, {"caption", "An apple rolls off the stall."}}, {}},
      {"the sprite's own name takes its plural", {{"duration", 3}, {"caption", "Fresh breads on the stall."}},
       {"level-04.json: Level 4: stages[0].intro.caption: names 'bread', which no prop of the scene draws (sprite 'bread'); draw it, or say "
        "it is not there ('no bread')"}},
      {"a word the sprite takes back", {{"duration", 3}, {"caption", "A heavy heart, no reward."}}, {}},
      {"a thing drawn as the background", {{"duration", 3}, {"background", "room"}, {"caption", "A small room to rent."}}, {}},
      {"night faded over the street shows the night",
       {{"duration", 3},
        {"caption", "Night on Mill Street."},
        {"props", {{{"name", "Night"}, {"sprite", "street-night"}, {"fill", true}}}}},
       {}},
      {"night as a small picture is no night sky",
       {{"duration", 3}, {"caption", "Night on Mill Street."}, {"props", {{{"name", "Night"}, {"sprite", "street-night"}, {"at", {0, 300}}}}}},
       {"level-04.json: Level 4: stages[0].intro.caption: names 'night', which no prop of the scene draws (sprite 'night-shade' or "
        "'street-night'); draw it, or say it is not there ('no night')"}},
      {"a word several sprites answer to: any of them does, and the finding names them all",
       {{"duration", 3}, {"background", "room"}, {"caption", "Night in the small room."}},
       {"level-04.json: Level 4: stages[0].intro.caption: names 'night', which no prop of the scene draws (sprite 'night-shade' or "
        "'street-night'); draw it, or say it is not there ('no night')"}},
      {"a night veil over the room shows the night",
       {{"duration", 3}, {"background", "room"}, {"caption", "Night in the small room."}, {"props", {{{"name", "Veil"}, {"sprite", "night-shade"}, {"fill", true}}}}},
       {}},
      {"a thing shown only in one branch of the variants",
       {{"duration", 3}, {"caption", "The crate is heavy."}, {"props", {crate, bread}}, {"variants", {{{"case1", "Bread"}, {"case2", "Crate"}}}}},
       {"level-04.json: Level 4: stages[0].intro.caption: names 'crate', which the scene shows only in branch 2 of its variants: after "
        "answer 1 the caption names something that is not there"}},
  };
  // Passes kThings in place of the default roles, which hold no things at all.
  for (auto& c : cases) EXPECT_EQ(SceneFaults(c.intro, kThings), c.found) << c.what;
}

}  // namespace
