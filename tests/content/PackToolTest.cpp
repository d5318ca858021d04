/*
 * Drives the pack tool in process through PackTool::Run, with the arguments a shell would pass,
 * and checks its exit status, its two output streams and the files it writes. One group of tests
 * builds the shipped story and looks inside the resulting packs. The PackToolFaults fixture
 * compiles that story into memory instead; its cases edit a copy of the table or the assets, write
 * the copy to a temporary folder and run validate on it. The source and picture tables start one
 * step earlier: they copy the story folder, break a file in it and run build. Fault lines carry
 * the path of the file at fault, so the paths handed to the tool and those in the expectations
 * must be spelled alike.
 */
#include "tools/PackTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "content/PackTable.h"
#include "content/LevelSO.h"
#include "engine/assets/ContentBundle.h"
#include "support/TempDir.h"
#include "tools/SpritePictures.h"
#include "tools/StoryBalance.h"
#include "support/BundleParts.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tools::PackTool;

// TOBIN_SOURCE_DIR is a macro the build has to define, as is TOBIN_BINARY_DIR below. Tests read
// from this folder but write to temporary ones, so that a test run leaves the sources as they
// were.
const fs::path kSource = TOBIN_SOURCE_DIR;
// The build rasterises story/art here (cmake/Packs.cmake) before any test runs.
const fs::path kPictures = fs::path(TOBIN_BINARY_DIR) / "pictures";

// One run of the tool. The tests below expect status 0 for success (warnings included), 1 for
// faults in the content and 2 for a command line the tool does not accept.
struct Result {
  int status;
  std::string out, err;
};

// Gives the tool two string streams in place of the process's own, so a test can tell what went to
// the output from what went to the error stream.
Result Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = PackTool::Run(args, out, err);
  return {status, out.str(), err.str()};
}

// A line break at the end of the text adds no empty last line, and empty text gives an empty
// vector. Callers that index the result therefore check first that it is not empty, or use at().
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Opened as binary so that the bytes arrive untouched on platforms that translate line ends. A
// file that cannot be opened gives an empty string and no error, so a test comparing two files
// should also know that one of them has content.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folders first, so a case can name a deep path in an empty temporary folder. An
// existing file is replaced. The stream is a temporary that closes at the end of its statement, so
// the bytes are on disk before the tool is run.
void WriteAll(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::shared_ptr<engine::ContentBundle> ReadPack(const fs::path& file) {
  return engine::ContentBundle::Read(ReadAll(file), file.string());
}

TEST(PackToolTest, ShippedContentBuildsIntoSoundPacks) {
  testing_support::TempDir tmp;
  // The pictures come from the build's own folder, not from the story sources. With --included-out
  // the packs and the app's built-in files go to two folders, which are checked separately below.
  auto built = Tool({"build", "--sources", (kSource / "story").string(), "--pictures", kPictures.string(), "--table",
                     (kSource / "assets/game.json").string(), "--out", (tmp.path() / "packs").string(), "--included-out",
                     (tmp.path() / "assets").string()});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
  for (const char* id : {"pack-01", "pack-02", "pack-03", "pack-04", "pack-05"}) EXPECT_TRUE(fs::is_regular_file(tmp.path() / "packs" / id)) << id;
  // Only the pack the app ships goes into its built-in files.
  std::vector<std::string> included;
  // A directory iterator gives its entries in no specified order, hence the sort before the list
  // is compared.
  for (auto& e : fs::directory_iterator(tmp.path() / "assets")) included.push_back(e.path().filename().string());
  std::sort(included.begin(), included.end());
  EXPECT_EQ(included, (std::vector<std::string>{"home", "pack-01", "screen", "skins"}))
      << "and the home's and the screen's pictures and the skins' models";

  // Validate starts again from the files on disk, so this also shows that what build wrote can be
  // read back and agrees with the table.
  auto checked = Tool({"validate", "--table", (kSource / "assets/game.json").string(), "--packs", (tmp.path() / "packs").string()});
  EXPECT_EQ(checked.status, 0) << checked.err;

  // The story branch: level 3 opens with a special-case choice that the next stage's intro follows.
  auto pack = ReadPack(tmp.path() / "packs/pack-01");
  auto level3 = pack->LoadAsset<LevelSO>("Level 3");
  ASSERT_TRUE(level3);
  // Stage indices count from 0: the choice is made in the first stage, and the intro looked at
  // next belongs to the second.
  EXPECT_TRUE(level3->stages.at(0).isSpecialCaseSelection);
  // Points into the components owned by level3, which has to stay alive while the pointer is used.
  // The fields name the object shown for either choice.
  const engine::ComponentSpec* variant = nullptr;
  for (auto& c : level3->stages.at(1).pdIntro->components)
    if (c.type == "SpecialCaseOnOff") variant = &c;
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->fields.at("case1Object"), "Mira");
  EXPECT_EQ(variant->fields.at("case2Object"), "Officer");

  // The demo covers every kind of stage, in levels of 2 to 4 stages.
  int third = 0, rewarded = 0;
  // Packs hold ten levels each, which gives the file name: level 10 is in (10 - 1) / 10 + 1 = pack
  // 1, level 11 in (11 - 1) / 10 + 1 = pack 2. The fixed "pack-0" prefix holds for single-digit
  // pack numbers, that is up to level 90.
  for (int n = 1; n <= 50; ++n) {
    auto file = tmp.path() / "packs" / ("pack-0" + std::to_string((n - 1) / 10 + 1));
    // The test's own hold on the pack ends with this statement; the level it returned is used on
    // without it.
    auto level = ReadPack(file)->LoadAsset<LevelSO>("Level " + std::to_string(n));
    ASSERT_TRUE(level) << n;
    EXPECT_GE(level->stages.size(), 2u) << n;
    EXPECT_LE(level->stages.size(), 4u) << n;
    for (auto& s : level->stages) {
      // The flag alone does not count: an answer must also have its text, and a rewarded one its
      // timeline, before it adds 1.
      third += s.hasThirdAnswer && !s.answer3Text.empty();
      rewarded += s.hasRewardedAnswer && s.pdRewardedAnswer && !s.rewardedAnswerText.empty();
    }
  }
  EXPECT_GT(third, 0);
  EXPECT_GT(rewarded, 0);
}

TEST(PackToolTest, BuildIsDeterministic) {
  testing_support::TempDir tmp;
  // The two runs differ in nothing but the output folder, so a pack that took in its path, the
  // time or an unordered container's order would show up as a difference. They also show that
  // --included-out may be left out.
  for (const char* out : {"a", "b"}) {
    auto r = Tool({"build", "--sources", (kSource / "story").string(), "--pictures", kPictures.string(), "--table",
                   (kSource / "assets/game.json").string(), "--out", (tmp.path() / out).string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  for (auto& e : fs::directory_iterator(tmp.path() / "a")) {
    SCOPED_TRACE(e.path().filename().string());
    std::string a = ReadAll(e.path());
    // ReadAll gives an empty string for a file it cannot open, so without this check an empty pack
    // in one folder would match a missing one in the other.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadAll(tmp.path() / "b" / e.path().filename()));
  }
}

// Packs built from the shipped sources, held as assets so a case can break one thing before writing.
class PackToolFaults : public ::testing::Test {
 public:
  // Compiling the sources is the slow part, so the suite does it once and each case starts from a copy.
  static void SetUpTestSuite() {
    // This setup calls the compiler and the packing step directly rather than through
    // PackTool::Run, so it registers the content kinds itself before it uses them.
    // PackToolFaultShard is a suite of its own for gtest, which therefore runs this once for it
    // and once for PackToolFaults.
    PackTool::RegisterContentKinds();
    std::vector<tools::PackFault> faults;
    auto sources = tools::LevelSourceCompiler::CompileDirectory(kSource / "story", faults);
    // Comes between compiling and packing because PackAssets takes the same sources and the packs
    // are to carry the pictures. The steps share one fault list, so a problem in an early step is
    // still seen at the end.
    tools::SpritePictures::Load(sources, kSource / "story", kPictures, faults);
    auto parsed = PackTable::Read(kSource / "assets/game.json");
    pristine_ = new Pristine{json::parse(ReadAll(kSource / "assets/game.json")), {}, {}, {}};
    for (auto& p : parsed.packs) pristine_->packs[p.id] = PackTool::PackAssets(p, sources, "game.json", faults);
    // Kept as text instead of being asserted here, so that SetUp can fail each test with the
    // message. The first fault is enough, as later ones may only follow from it.
    if (!faults.empty()) pristine_->fault = faults.front().Line();
    // Writing a bundle takes time, so the sound bytes are made once; Validate reuses them for the
    // packs a case has not touched.
    for (auto& [id, assets] : pristine_->packs) pristine_->bytes[id] = engine::ContentBundle::Write(assets);
  }
  // Resetting the pointer matters because another suite with this fixture may run later in the
  // same process and allocates its own copy.
  static void TearDownTestSuite() {
    delete pristine_;
    pristine_ = nullptr;
  }
  // Called by gtest before each test, and again by the tests that walk a table, once per row. It
  // must therefore reset whatever a row can change: a new mutable member that is forgotten here
  // would carry one row's damage into the next. A fatal failure in gtest's own call keeps the test
  // body from running.
  void SetUp() override {
    ASSERT_TRUE(pristine_->fault.empty()) << pristine_->fault;
    table_ = pristine_->table;
    packs_ = pristine_->packs;
    editPayload_ = nullptr;
  }
  // Hands out the stored JSON itself, so that a case edits the pack in place. The reference goes
  // stale once assets are added to or removed from that pack. A wrong pack or asset name throws,
  // which ends the test instead of silently breaking nothing.
  json& Asset(const std::string& pack, const std::string& name) {
    for (auto& a : packs_.at(pack))
      if (a.name == name) return a.data;
    throw std::out_of_range(name);
  }
  // Writes the table and the packs as they now stand, over whatever an earlier call left, then
  // runs validate on them. The extra arguments go last, after the required options. A test that
  // damages a file on disk must call Tool itself afterwards, since another call to this method
  // would write the sound file back.
  Result Validate(const std::vector<std::string>& extra) {
    WriteAll(tmp_.path() / "game.json", table_.dump());
    for (auto& [id, assets] : packs_) {
      std::string bytes = Unchanged(id) ? pristine_->bytes.at(id) : engine::ContentBundle::Write(assets);
      // Some faults cannot be held in a json value, such as a repeated key or bytes after the
      // document, so they are made in the serialised text. Taking the bundle apart and joining it
      // again keeps the container readable, so the fault reported is the one in the JSON.
      if (id == "pack-02" && editPayload_) {
        testing_support::BundleParts parts = testing_support::SplitBundle(bytes);
        parts.json = editPayload_(parts.json);
        bytes = testing_support::JoinBundle(parts);
      }
      WriteAll(tmp_.path() / "packs" / id, bytes);
    }
    std::vector<std::string> args{"validate", "--table", Table(), "--packs", (tmp_.path() / "packs").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Tool(args);
  }
  // Most cases break one pack; the others are written as the suite first wrote them.
  bool Unchanged(const std::string& id) const {
    auto& now = packs_.at(id);
    auto& was = pristine_->packs.at(id);
    return now.size() == was.size() && std::equal(now.begin(), now.end(), was.begin(), [](auto& a, auto& b) {
             return a.name == b.name && a.kind == b.kind && a.data == b.data;
           });
  }
  // Used both as an argument to the tool and to build the expected lines, which keeps the two
  // spellings equal.
  std::string Table() const { return (tmp_.path() / "game.json").string(); }
  std::string Pack(const std::string& id) const { return (tmp_.path() / "packs" / id).string(); }

  // What the suite setup produced, left unchanged by the cases: the parsed table, the assets by
  // pack id, those same packs as written bytes, and the first fault met on the way. The fault is
  // empty when the shipped story compiled cleanly, and SetUp refuses to go on otherwise.
  struct Pristine {
    json table;
    std::map<std::string, std::vector<engine::BundleAsset>> packs;
    std::map<std::string, std::string> bytes;
    std::string fault;
  };
  // One copy for the process, shared with the derived shard fixture. It is null outside the time
  // between suite setup and teardown.
  static inline Pristine* pristine_ = nullptr;

  // New for each test, since gtest builds a new fixture object each time, but shared by the rows
  // of a table test. Rows rely on Validate writing over the files of the row before.
  testing_support::TempDir tmp_;
  // The working copies a case may damage; SetUp refills both from pristine_, and Validate turns
  // them into files.
  json table_;
  std::map<std::string, std::vector<engine::BundleAsset>> packs_;
  std::function<std::string(std::string)> editPayload_;  // applied to pack-02's JSON document
};

// Returns the timeline of the first TimelinePlayer by reference, so edits land in the template
// itself. It throws when there is none, because a case that found nothing to break would otherwise
// appear to pass or fail for the wrong reason.
json& Timeline(json& templ) {
  for (auto& c : templ.at("components"))
    if (c.at("type") == "TimelinePlayer") return c.at("fields").at("timeline");
  throw std::out_of_range("no timeline");
}

// Looks among the direct children only. The position of the child in this array is the number the
// expected lines show: Caption is reported as children[10], Background as children[0]. Reordering
// the objects of the scene changes those lines.
json& Child(json& templ, const std::string& name) {
  for (auto& c : templ.at("children"))
    if (c.at("name") == name) return c;
  throw std::out_of_range(name);
}

// Changes the first occurrence only. When the text is not there it records a failure and returns
// the input as it was, so a change in how the files are written shows as a failed case with the
// missing fragment. EXPECT is needed here, as ASSERT works only in functions that return void.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The table below runs in a few shards so each stays quick under the sanitizers.
class PackToolFaultShard : public PackToolFaults, public ::testing::WithParamInterface<int> {
 public:
  // The row loop steps by this number and the instantiation makes that many parameters, so each
  // row runs in exactly one shard. Changing it here is enough; no row has to move.
  static constexpr int kShards = 4;
};

// One table of mutations of the real packs, each with the lines the validator prints for it.
TEST_P(PackToolFaultShard, EachFaultIsReportedWhereItIs) {
  // A row: a name for the trace, an edit made on the fixture before its files are written, options
  // added to the validate command, and the fault lines in the order in which the tool prints them.
  struct Case {
    const char* name;
    std::function<void(PackToolFaults&)> breakIt;
    std::vector<std::string> extraArgs;
    // Each line starts with "table" or a pack id, which stands for that file's path; a line is
    // matched by its start, so a case may give a fragment. Empty: the packs are sound.
    std::vector<std::string> lines;
  };
  // Lengthens Level 12 to the given number of stages by repeating its second one. It does not
  // shorten a level that already has more.
  auto stages = [](PackToolFaults& t, int count) {
    json& level = t.Asset("pack-02", "Level 12");
    // A copy, not a reference: appending can move the array's elements, and a reference into it
    // would then point nowhere.
    json stage = level["stages"][1];
    while (static_cast<int>(level["stages"].size()) < count) level["stages"].push_back(stage);
  };
  // The return type has to be spelled out. Without it the lambda would return a copy of the JSON,
  // and the edits below would be lost.
  auto intro = [](PackToolFaults& t) -> json& { return t.Asset("pack-02", "Level 12 stage 1 intro"); };
  // Wraps a text edit as a row's action. The row only stores it in the fixture; Validate applies
  // it later to the serialised document. It is captured by value because the returned lambda
  // outlives this call.
  auto edit = [](std::function<std::string(std::string)> e) { return [e](PackToolFaults& t) { t.editPayload_ = e; }; };
  const std::string where = "pack-02: Level 12 stage 1 intro: ";
  // Indices in the expected lines count from 0: LevelPackInfos[1] is pack-02, and its ten levels
  // 11 to 20 are levels[0] to levels[9], so a level appended to the list is reported as
  // levels[10].
  std::vector<Case> cases = {
      {"sound", [](PackToolFaults&) {}, {}, {}},
      {"level in no pack",
       [](PackToolFaults& t) {
         // Index 1 in pack-02's list is level 12. Taking it out of the table alone gives two
         // lines, since the level is then in no pack by the table while the pack still holds an
         // asset for it.
         auto& levels = t.table_["LevelPackInfos"][1]["levels"];
         levels.erase(levels.begin() + 1);
       },
       {}, {"table: LevelPackInfos: levels: level 12 is in no pack", "pack-02: Level 12: -: the table does not list this level in pack-02"}},
      {"level fetched in advance in no pack",
       [](PackToolFaults& t) {
         // Index 2 is pack-03, whose list starts with level 21. The same pair of lines is expected
         // as for a level of pack-02.
         auto& levels = t.table_["LevelPackInfos"][2]["levels"];
         levels.erase(levels.begin());
       },
       {}, {"table: LevelPackInfos: levels: level 21 is in no pack", "pack-03: Level 21: -: the table does not list this level in pack-03"}},
      {"level in two packs", [](PackToolFaults& t) { t.table_["LevelPackInfos"][1]["levels"].push_back(5); }, {},
       {"table: LevelPackInfos: [1].levels[10]: level 5 is in pack-01 and again in pack-02; the game only ever looks in the first",
        "pack-02: Level 5: -: the table lists level 5 in this pack, which does not hold it"}},
      {"level listed twice in one pack", [](PackToolFaults& t) { t.table_["LevelPackInfos"][1]["levels"].push_back(12); }, {},
       {"table: LevelPackInfos: [1].levels[10]: level 12 is listed twice in pack-02"}},
      {"a level the table does not list",
       [](PackToolFaults& t) { t.packs_.at("pack-02").push_back({"Level 99", "level", t.Asset("pack-02", "Level 12")}); }, {},
       {"pack-02: Level 99: -: the table does not list this level in pack-02"}},
      {"a level named as the game never asks",
       [](PackToolFaults& t) { t.packs_.at("pack-02").push_back({"level 11", "level", t.Asset("pack-02", "Level 11")}); }, {},
       {"pack-02: level 11: -: the table does not list this level in pack-02 (the game asks for the levels the table gives a pack, as \"Level N\")"}},
      {"fail timeline without end signal",
       [](PackToolFaults& t) { Timeline(t.Asset("pack-02", "Level 12 stage 2 fail")).erase("signals"); }, {},
       {"pack-02: Level 12: stages[1].pdFail: no end signal (TimelineEventHandler.EndIntroAnimation at the timeline's end)"}},
      {"pack lacks a level it lists",
       [](PackToolFaults& t) {
         // The reverse of the table cases: the asset goes while the table keeps its entry, so the
         // fault is laid to the pack.
         auto& a = t.packs_.at("pack-02");
         a.erase(std::find_if(a.begin(), a.end(), [](auto& x) { return x.name == "Level 12"; }));
       },
       {}, {"pack-02: Level 12: -: the table lists level 12 in this pack, which does not hold it"}},
      {"no end signal", [](PackToolFaults& t) { Timeline(t.Asset("pack-02", "Level 12 stage 1 success")).erase("signals"); }, {},
       {"pack-02: Level 12: stages[0].pdSuccess: no end signal (TimelineEventHandler.EndIntroAnimation at the timeline's end)"}},
      {"two end signals",
       [](PackToolFaults& t) {
         // The first signal is copied and moved to 0.5 s, while the sound one stays at the end.
         // The expected line speaks of the count, not of the early time, so the count is judged
         // first.
         json& signals = Timeline(t.Asset("pack-02", "Level 12 stage 2 fail"))["signals"];
         json early = signals[0];
         early["time"] = 0.5;
         signals.push_back(early);
       },
       {}, {"pack-02: Level 12: stages[1].pdFail: 2 end signals; a timeline carries exactly one, at its end"}},
      {"end signal too early",
       [](PackToolFaults& t) { Timeline(t.Asset("pack-02", "Level 12 stage 2 fail"))["signals"][0]["time"] = 1.0; }, {},
       {"pack-02: Level 12: stages[1].pdFail: the end signal is at 1 s, not at the timeline's end (4 s)"}},
      {"end signal target without handler",
       [&](PackToolFaults& t) {
         // Removes the receiving component but leaves the timeline's signal in place, so the
         // signal is still there at the right time with nothing to take it.
         auto& comps = intro(t)["components"];
         comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c["type"] == "TimelineEventHandler"; }), comps.end());
       },
       {}, {"pack-02: Level 12: stages[0].pdIntro: the end signal's target '' has no TimelineEventHandler"}},
      {"too many stages", [&](PackToolFaults& t) { stages(t, 6); }, {}, {"pack-02: Level 12: stages: 6 stages, more than the 5 stage marks"}},
      {"first level too short for the rating prompt",
       [](PackToolFaults& t) {
         // Level 1 has a lower limit of its own. Dropping its last stage leaves 2, one short of
         // the 3 it needs.
         json& s = t.Asset("pack-01", "Level 1")["stages"];
         s.erase(s.end() - 1);
       },
       {}, {"pack-01: Level 1: stages: 2 stages; level 1 needs at least 3, because the rating prompt opens at its third stage"}},
      {"stage marks from the table", [&](PackToolFaults& t) {
         // The same six stages that are refused under the usual limit of 5 pass once the table
         // raises the limit to 6; the next row gives 5 on the command line as well and is refused
         // again.
         stages(t, 6);
         t.table_["stageMarks"] = 6;
       }, {}, {}},
      {"stage marks option wins over the table", [&](PackToolFaults& t) {
         stages(t, 6);
         t.table_["stageMarks"] = 6;
       },
       {"--stage-marks", "5"}, {"pack-02: Level 12: stages: 6 stages, more than the 5 stage marks"}},
      {"missing intro", [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][1]["pdIntro"] = nullptr; }, {},
       {"pack-02: Level 12: stages[1].pdIntro: missing"}},
      {"missing idle", [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][0]["pdIntroIdle"] = nullptr; }, {},
       {"pack-02: Level 12: stages[0].pdIntroIdle: missing"}},
      {"rewarded answer without its timeline",
       [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][0]["hasRewardedAnswer"] = true; }, {},
       {"pack-02: Level 12: stages[0].pdRewardedAnswer: missing"}},
      {"right answer the stage flow does not know", [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][0]["rightAnswer"] = 3; },
       {}, {"pack-02: Level 12: stages[0].rightAnswer: must be a whole number from 0 to 2, not 3"}},
      // The story's faults, as a pack shows them (no sources given: named in the pack).
      {"a choice whose answers play one scene", [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][1]["rightAnswer"] = 0; },
       {}, {"pack-02: Level 12: stages[1].fail: is never played: with rightAnswer 0 and no specialCaseSelection answers 1 and 2 both play"}},
      {"a question that asks nothing", [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][2]["questText"] = "A coin rolls."; },
       {}, {"pack-02: Level 12: stages[2].question: is not a question: 'A coin rolls.' ends without a question mark"}},
      {"more levels asked for than packed", [](PackToolFaults&) {}, {"--levels", "51"}, {"table: LevelPackInfos: levels: level 51 is in no pack"}},
      {"the game's number of levels comes from the table", [](PackToolFaults& t) { t.table_["totalNumberOfLevels"] = 51; }, {},
       {"table: LevelPackInfos: levels: level 51 is in no pack"}},
      {"misspelt text field", [&](PackToolFaults& t) {
         // Adds the misspelt field before dropping the right one, so the value survives the
         // rename. One line is expected: the unknown field is named, and the missing text draws no
         // second complaint.
         json& fields = Child(intro(t), "Caption")["components"][0]["fields"];
         fields["txet"] = fields["text"];
         fields.erase("text");
       }, {}, {where + "children[10].components[0].fields: unknown field 'txet'"}},
      {"misspelt image field", [&](PackToolFaults& t) { Child(intro(t), "Background")["components"][0]["fields"]["tint"] = {1, 1, 1, 1}; }, {},
       {where + "children[0].components[0].fields: unknown field 'tint'"}},
      {"an image naming a sprite not in the pack",
       [&](PackToolFaults& t) { Child(intro(t), "Background")["components"][0]["fields"]["sprite"] = "moon"; }, {},
       {where + "children[0].components[0].fields.sprite: no sprite 'moon' in the pack"}},
      {"font size beyond float range", [&](PackToolFaults& t) { Child(intro(t), "Caption")["components"][0]["fields"]["fontSize"] = 1e39; }, {},
       {where + "children[10].components[0].fields.fontSize: must be a number from 1 to 1000; 1e+39 is out of range"}},
      {"misspelt timeline player field", [&](PackToolFaults& t) { intro(t)["components"][0]["fields"]["playOnAwakee"] = true; }, {},
       {where + "components[0].fields: unknown field 'playOnAwakee'"}},
      {"settings on the event handler", [&](PackToolFaults& t) { intro(t)["components"][1]["fields"]["once"] = true; }, {},
       {where + "components[1].fields: unknown field 'once'"}},
      {"misspelt timeline field", [&](PackToolFaults& t) { Timeline(intro(t))["loop"] = true; }, {},
       {where + "components[0].fields.timeline: unknown field 'loop'"}},
      {"misspelt curve field", [&](PackToolFaults& t) { Timeline(intro(t))["curves"][0]["ease"] = "in"; }, {},
       {where + "components[0].fields.timeline.curves[0]: unknown field 'ease'"}},
      {"misspelt signal field", [&](PackToolFaults& t) { Timeline(intro(t))["signals"][0]["delay"] = 0; }, {},
       {where + "components[0].fields.timeline.signals[0]: unknown field 'delay'"}},
      {"misspelt activation field", [&](PackToolFaults& t) { Timeline(intro(t))["activations"][0]["clip"] = json::array(); }, {},
       {where + "components[0].fields.timeline.activations[0]: unknown field 'clip'"}},
      {"curve keys out of time order", [&](PackToolFaults& t) {
         // Swapping the first two keys puts the one at 5 s ahead of the one at 0 s. The fault is
         // laid to keys[1], the key that steps back in time, not to the one before it.
         json& keys = Timeline(intro(t))["curves"][0]["keys"];
         std::swap(keys[0], keys[1]);
       }, {}, {where + "components[0].fields.timeline.curves[0].keys[1]: is out of time order (at 0 s, after a key at 5 s)"}},
      {"two children of one name", [&](PackToolFaults& t) { Child(intro(t), "Crate")["name"] = "Hero"; }, {},
       {where + "children[8].name: 'Hero' is also the name of children[1]; siblings need names of their own so that a path names one object"}},
      {"a whole number written with a fraction", [](PackToolFaults& t) { t.Asset("pack-02", "crate")["width"] = 140.0; }, {}, {}},
      {"a picture of another size than its sprite", [](PackToolFaults& t) { t.Asset("pack-02", "crate")["width"] = 120; }, {},
       {"pack-02: crate: png: the picture is 140x140 pixels, the sprite 120x140"}},
      {"byte-order mark", edit([](std::string p) { return "\xEF\xBB\xBF" + p; }), {},
       {"pack-02: -: -: starts with a byte-order mark, which JSON does not allow"}},
      {"a second document after the payload", edit([](std::string p) { return p + "{}"; }), {}, {"pack-02: -: -: not valid JSON at byte "}},
      {"a NUL and a second document", edit([](std::string p) { return p + std::string(1, '\0') + "{}"; }), {},
       {"pack-02: -: -: a NUL byte at byte "}},
      {"a key twice", edit([](std::string p) { return Replaced(p, "{\"assets\":[", "{\"assets\":[],\"assets\":["); }), {},
       {"pack-02: -: -: the key 'assets' appears twice in one object"}},
      {"a 100,000-digit number", edit([](std::string p) { return Replaced(p, "\"fontSize\":44", "\"fontSize\":" + std::string(100000, '9')); }), {},
       {"pack-02: -: -: a number too large to read at byte "}},
  };
  // Starts at the shard's own number and steps by the shard count: with 4 shards, shard 1 takes
  // rows 1, 5, 9 and so on. New rows spread over the shards by themselves.
  for (std::size_t n = GetParam(); n < cases.size(); n += kShards) {
    auto& c = cases[n];
    SCOPED_TRACE(c.name);
    // Undoes the damage of the previous row. For the first row it repeats what gtest has just
    // done, which costs a copy and changes nothing.
    SetUp();
    c.breakIt(*this);
    auto r = Validate(c.extraArgs);
    // A row without lines must pass with an empty error stream, so even a warning about the
    // story's balance would fail it.
    if (c.lines.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(r.status, 1);
    auto got = Lines(r.err);
    // The count is exact, so a fault that sets off unlisted follow-on faults fails the row. It
    // also guards the loop below, which indexes both lists together.
    ASSERT_EQ(got.size(), c.lines.size()) << r.err;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Takes the word before the first colon and puts the file's real path in its place:
      // "pack-02: Level 12: -" becomes the path of pack-02 followed by ": Level 12: -". The paths
      // cannot stand in the table because they depend on the temporary folder.
      std::string token = c.lines[i].substr(0, c.lines[i].find(": "));
      std::string expected = (token == "table" ? Table() : Pack(token)) + c.lines[i].substr(token.size());
      // Cuts the printed line to the length of the expected one, so a row may stop before a detail
      // such as a byte position. A printed line that is shorter still fails.
      EXPECT_EQ(got[i].substr(0, expected.size()), expected);
      // Matters most for the number of 100,000 digits, which must not be echoed whole into the
      // message. The file's path counts towards the limit.
      EXPECT_LT(got[i].size(), 400u) << "a fault line stays short";
    }
  }
}

// The end of Range is exclusive, so the parameters are 0 to kShards - 1, one starting row for each
// shard.
INSTANTIATE_TEST_SUITE_P(Shards, PackToolFaultShard, ::testing::Range(0, PackToolFaultShard::kShards));

TEST_F(PackToolFaults, UnreadablePackIsAFault) {
  // Called for the files it writes; its result is not used. From here on the test calls Tool
  // directly, because Validate would put the removed pack back.
  Validate({});
  fs::remove(Pack("pack-03"));
  auto missing = Tool({"validate", "--table", Table(), "--packs", (tmp_.path() / "packs").string()});
  EXPECT_EQ(missing.status, 1);
  // A pack that cannot be opened gives one line, with no further complaints about the ten levels
  // the table expects in it.
  EXPECT_EQ(Lines(missing.err), std::vector<std::string>{Pack("pack-03") + ": -: -: cannot be read (pack 'pack-03' of the table)"});

  // The text is 10 characters long, which is the byte count in the expected line. It is below the
  // 20 bytes of a bundle's header, so reading stops at the length check.
  WriteAll(Pack("pack-03"), "not a pack");
  auto garbage = Tool({"validate", "--table", Table(), "--packs", (tmp_.path() / "packs").string()});
  EXPECT_EQ(garbage.status, 1);
  // The reader's fault in the tool's form, the file named once.
  EXPECT_EQ(Lines(garbage.err),
            std::vector<std::string>{Pack("pack-03") + ": -: -: too short to be a content bundle (10 bytes, the header alone is 20)"});
}

// Each row expects one line and no more, so a faulty table must not lead to follow-on faults in
// the packs. Giving the second entry the id "pack-01", for example, yields the repeated id alone
// and not a list of levels missing from pack-01.
TEST_F(PackToolFaults, TableFaultsNameTheField) {
  struct Case {
    const char* name;
    std::function<void(json&)> breakIt;
    std::string line;  // after "<table>: "
  };
  // Rows edit the table's JSON in place; the packs on disk stay sound. Some faults have no deeper
  // position to name, and then a dash stands where the position would be.
  std::vector<Case> cases = {
      {"misspelt pack field", [](json& t) { t["LevelPackInfos"][1]["level"] = t["LevelPackInfos"][1]["levels"]; },
       "LevelPackInfos: [1]: unknown field 'level'"},
      {"level number out of range", [](json& t) { t["LevelPackInfos"][0]["levels"][2] = -7; },
       "LevelPackInfos: [0].levels[2]: must be a whole number from 1 to 1000000, not -7"},
      {"a pack id that is no file name", [](json& t) { t["LevelPackInfos"][0]["id"] = "../pack"; },
       "LevelPackInfos: [0].id: '../pack' is not a usable file name ([A-Za-z0-9._-]+, not starting with '.')"},
      {"one id twice", [](json& t) { t["LevelPackInfos"][1]["id"] = "pack-01"; }, "LevelPackInfos: [1].id: 'pack-01' is used by an earlier pack"},
      {"no packs", [](json& t) { t["LevelPackInfos"] = json::array(); }, "LevelPackInfos: -: must list at least one pack"},
      {"stage marks", [](json& t) { t["stageMarks"] = 0; }, "stageMarks: -: must be a whole number from 1 to 1000, not 0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.breakIt(table_);
    auto r = Validate({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{Table() + ": " + c.line});
  }
  // Written as raw text because a json object holds a key only once, so dump could not produce the
  // repetition. The packs from the last row are still in the folder.
  WriteAll(tmp_.path() / "game.json", "{\"LevelPackInfos\": [], \"LevelPackInfos\": []}");
  auto twice = Tool({"validate", "--table", Table(), "--packs", (tmp_.path() / "packs").string()});
  EXPECT_EQ(Lines(twice.err), std::vector<std::string>{Table() + ": -: -: the key 'LevelPackInfos' appears twice in one object"});
}

// The rows name files and folders that the test does not create, so the complaint has to come from
// parsing the arguments, before anything is opened.
TEST(PackToolTest, CommandLineIsParsedWholeAndStrictly) {
  struct Case {
    std::vector<std::string> args;
    std::string said;  // a fragment of the one line on the error stream
  };
  // Several rows mark the edges of the parser: a number must use up its whole text, so "3x" and
  // "1.5" are refused; an option's name is not taken as the value of the one before it, so
  // "--packs --table" lacks a value; and an empty path is refused even though a value was given.
  std::vector<Case> cases = {
      {{}, "tobin-pack: which command?"},
      {{"pack"}, "tobin-pack: unknown command 'pack' ('tobin-pack --help' lists the commands)"},
      {{"--version"}, "tobin-pack: unknown command '--version'"},
      {{"validate", "--table", "game.json"}, "tobin-pack validate: --packs is required ('tobin-pack validate --help' lists the options)"},
      {{"validate", "--packs", "p"}, "tobin-pack validate: --table is required"},
      {{"validate", "--table", "game.json", "--packs", "p", "--levels", "ten"},
       "tobin-pack validate: --levels: expected a whole number from 1 to 1000000, got 'ten'"},
      {{"validate", "--table", "game.json", "--packs", "p", "--levels", "3x"}, "--levels: expected a whole number from 1 to 1000000, got '3x'"},
      {{"validate", "--table", "game.json", "--packs", "p", "--levels", "1.5"}, "--levels: expected a whole number"},
      {{"validate", "--table", "game.json", "--packs", "p", "--stage-marks", "0"},
       "--stage-marks: expected a whole number from 1 to 1000000, got '0'"},
      {{"validate", "--table", "game.json", "--packs"}, "tobin-pack validate: --packs needs a value (DIR)"},
      {{"validate", "--packs", "--table", "game.json"}, "tobin-pack validate: --packs needs a value (DIR)"},
      {{"validate", "--table", "", "--packs", "p"}, "tobin-pack validate: --table: expected a non-empty path, got ''"},
      {{"validate", "--table", "a.json", "--table", "b.json", "--packs", "p"}, "tobin-pack validate: --table is given twice"},
      {{"validate", "stray", "--table", "game.json", "--packs", "p"}, "tobin-pack validate: unexpected argument 'stray'"},
      {{"build", "--sources", "content", "--pictures", "pics", "--table", "game.json"}, "tobin-pack build: --out is required"},
      {{"build", "--sources", "content", "--table", "game.json", "--out", "o"}, "tobin-pack build: --pictures is required"},
      {{"build", "--sources", "content", "--pictures", "pics", "--table", "game.json", "--out", "o", "--packs", "p"},
       "tobin-pack build: unknown option '--packs' ('tobin-pack build --help' lists the options)"},
      {{"graph", "--sources", "story", "--table", "game.json"}, "tobin-pack graph: --out is required"},
      {{"graph", "--table", "game.json", "--out", "g.svg"}, "tobin-pack graph: --sources is required"},
      {{"graph", "--sources", "story", "--table", "game.json", "--out", "g.svg", "--packs", "p"}, "tobin-pack graph: unknown option '--packs'"},
  };
  for (auto& c : cases) {
    // The rows have no names, so the joined arguments serve as the trace that identifies a failing
    // one.
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    auto r = Tool(c.args);
    EXPECT_EQ(r.status, 2);
    // Nothing may reach the output stream on a usage error, so a script that reads the tool's
    // output does not take a complaint for a result.
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(Lines(r.err).empty());
    // Searches within the first line instead of matching its start, because some rows leave out
    // the program and command name in front.
    EXPECT_NE(Lines(r.err)[0].find(c.said), std::string::npos) << r.err;
  }
}

TEST(PackToolTest, HelpListsEachCommandsOptionsOneALine) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // starts of lines the help must have
  };
  // The last row asks for help in a command line that lacks the required --table: help is printed
  // and the status is 0, so it takes precedence over the check for missing options.
  std::vector<Case> cases = {
      {{"--help"}, {"usage: tobin-pack", "  build ", "  validate "}},
      {{"-h"}, {"usage: tobin-pack", "  build ", "  validate "}},
      {{"build", "--help"},
       {"usage: tobin-pack build", "  --sources DIR ", "  --pictures DIR ", "  --table FILE ", "  --out DIR ", "  --included-out DIR ", "  --levels N ",
        "  --stage-marks M ", "  -h, --help "}},
      {{"validate", "-h"}, {"usage: tobin-pack validate", "  --table FILE ", "  --packs DIR ", "  --levels N ", "  --stage-marks M "}},
      {{"validate", "--packs", "p", "--help"}, {"usage: tobin-pack validate"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    auto r = Tool(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    auto lines = Lines(r.out);
    // Matches the start of a line, where the option and its value's name stand, and leaves the
    // wording of the description free. The order of the lines is not checked.
    for (auto& start : c.lines)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.rfind(start, 0) == 0; })) << start << "\n" << r.out;
  }
  // The rows above show that the expected options are there; this shows that an option of another
  // command is not, with validate's --packs as the example.
  auto build = Lines(Tool({"build", "--help"}).out);
  EXPECT_FALSE(std::any_of(build.begin(), build.end(), [](auto& l) { return l.find("--packs") != std::string::npos; }))
      << "build lists only its own options";
}

// Every file under `dir` (hidden ones too) with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // Keys are paths relative to the folder, and folders are entered too, with a fixed text for
  // content. An empty folder left behind therefore makes two snapshots differ, which a list of
  // files alone would miss.
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(dir))
    files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? ReadAll(e.path()) : "<folder>";
  return files;
}

// A build that fails, early or only when its packs are checked, leaves a good earlier build in
// place, byte for byte, and no staging folder behind.
TEST(PackToolTest, AFailedBuildWritesNothing) {
  testing_support::TempDir tmp;
  // Sources and output share one temporary folder, so a single snapshot of it covers whatever a
  // build might add, change or remove around either of them.
  const fs::path story = tmp.path() / "story", out = tmp.path() / "build";
  auto build = [&](const fs::path& packs, const fs::path& included) {
    return Tool({"build", "--sources", story.string(), "--pictures", kPictures.string(), "--table",
                 (kSource / "assets/game.json").string(), "--out", packs.string(), "--included-out", included.string()});
  };
  // A copy, since the rows delete and rewrite level files.
  fs::copy(kSource / "story", story, fs::copy_options::recursive);
  // This good build is the one the failing builds must leave in place. Its output goes into the
  // snapshot taken below.
  ASSERT_EQ(build(out / "packs", out / "assets").status, 0);
  WriteAll(out / "packs/.built", "stamp");  // what the CMake build keeps next to the packs
  const auto before = Snapshot(tmp.path());
  // Without this, a wrong path could leave the packs out of the snapshot, and the later comparison
  // would hold without proving anything about them.
  ASSERT_TRUE(before.count("build/packs/pack-01") && before.count("build/assets/pack-01"));

  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::string fault;  // the start of the first fault line
  };
  const fs::path level5 = story / "levels/level-05.json", level12 = story / "levels/level-12.json";
  // The original texts, from which each row and the final build start again.
  const std::string good5 = ReadAll(level5), good12 = ReadAll(level12);
  std::vector<Case> cases = {
      {"a missing level source", [&] { fs::remove(level5); },
       (kSource / "assets/game.json").string() + ": LevelPackInfos: pack-01.levels: level 5 has no level source"},
      {"a level the checks refuse", [&] {
         // Starts from the kept text, so it does not matter what the file holds at the moment. Six
         // stages are one more than the marks allow, which is found only once the pack has been
         // put together. The expected line names the pack's final path, although this run leaves
         // the file there untouched.
         json level = json::parse(good12);
         while (level["stages"].size() < 6) level["stages"].push_back(level["stages"][1]);
         WriteAll(level12, level.dump(2));
       },
       (out / "packs/pack-02").string() + ": Level 12: stages: 6 stages, more than the 5 stage marks"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are restored before a row breaks one of them, otherwise the level deleted by the
    // first row would also be missing in the second.
    WriteAll(level5, good5);
    WriteAll(level12, good12);
    c.breakIt();
    auto r = build(out / "packs", out / "assets");
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(Lines(r.err).empty());
    EXPECT_EQ(Lines(r.err)[0].rfind(c.fault, 0), 0u) << r.err;
    auto after = Snapshot(tmp.path());
    // The row itself changed or removed these two sources, so they are taken out of both
    // snapshots. Erasing a name that is not there does nothing, which covers the row that deletes
    // the file.
    after.erase("story/levels/level-05.json");
    after.erase("story/levels/level-12.json");
    auto expected = before;
    expected.erase("story/levels/level-05.json");
    expected.erase("story/levels/level-12.json");
    EXPECT_EQ(after, expected);
    // Nor does it make the folders it would have written into.
    auto fresh = build(tmp.path() / "new/deeper/packs", tmp.path() / "new/assets");
    EXPECT_EQ(fresh.status, 1);
    // Checks the topmost folder, so it also catches a run that made some of the parents and then
    // stopped.
    EXPECT_FALSE(fs::exists(tmp.path() / "new"));
  }

  // A sound build replaces the packs and leaves the folder's other files alone.
  WriteAll(level5, good5);
  // The new question keeps its question mark, as a sentence without one would be refused. It is
  // the one change against the first build.
  json level12Source = json::parse(good12);
  level12Source["stages"][0]["question"] = "A different question?";
  WriteAll(level12, level12Source.dump(2));
  auto r = build(out / "packs", out / "assets");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).at(0), "tobin-pack: 5 packs sound in " + (out / "packs").string());
  auto after = Snapshot(tmp.path());
  // Three outcomes are told apart: a file the tool does not own stays, a pack whose sources did
  // not change comes out with the same bytes, and pack-02, which holds level 12, differs.
  EXPECT_EQ(after.at("build/packs/.built"), "stamp");
  EXPECT_EQ(after.at("build/packs/pack-01"), before.at("build/packs/pack-01"));
  EXPECT_NE(after.at("build/packs/pack-02"), before.at("build/packs/pack-02"));
  // Follows the edit the whole way: the source's "question" arrives as questText in the level
  // loaded from the pack.
  EXPECT_EQ(ReadPack(out / "packs/pack-02")->LoadAsset<LevelSO>("Level 12")->stages[0].questText, "A different question?");
  // The names are relative to the temporary folder, so that folder's own path cannot set off a
  // match.
  for (auto& [name, bytes] : after) EXPECT_EQ(name.find("staging"), std::string::npos) << name;
}

// A row of the source table. The JSON edit runs first and the text edit, if there is one, on the
// result of writing that JSON out. Rows whose fault fits into a json value leave the text edit at
// its default.
struct SourceFaultCase {
  const char* name;
  std::function<void(json&)> breakIt;
  std::string fault;  // after "<file>: "
  std::function<std::string(std::string)> editText = nullptr;  // applied to the file's text
};

// Each case builds the whole story, so the table runs in shards that stay quick under the sanitizers.
class SourceFaultShard : public ::testing::TestWithParam<int> {
 public:
  // Works as in PackToolFaultShard: first row by parameter, step by this count. It may differ from
  // the other table's number, since each loop and instantiation uses its own.
  static constexpr int kShards = 3;
};

// Writers get faults against their own file and field, and nothing is written.
TEST_P(SourceFaultShard, SourceFaultsNameTheSourceFile) {
  using Case = SourceFaultCase;
  // The edits apply to level 5. In nlohmann's brace lists a list of pairs that each begin with a
  // string becomes an object and other lists become arrays, so a pair of braces more or less
  // changes the shape of the data and with it the fault that is reported.
  std::vector<Case> cases = {
      {"missing intro", [](json& l) { l["stages"][0].erase("intro"); }, "Level 5: stages[0].intro: is missing"},
      {"misspelt field", [](json& l) { l["stages"][1]["questoin"] = "?"; }, "Level 5: stages[1]: unknown field 'questoin'"},
      {"unknown sprite", [](json& l) { l["stages"][0]["fail"]["background"] = "moon"; },
       "Level 5: stages[0].fail.background: no sprite 'moon' in sprites.json"},
      {"hand-written end signal",
       [](json& l) {
         // This is the signal of which validate demands exactly one at a timeline's end. The tool
         // adds it when it compiles a scene, so one written by hand would be a second.
         l["stages"][0]["success"]["tracks"] = {
             {"signals", json::array({{{"time", 2}, {"target", ""}, {"receiver", "TimelineEventHandler.EndIntroAnimation"}}})}};
       },
       "Level 5: stages[0].success.tracks.signals[0]: the end signal is added by the tool; do not write it"},
      {"idle past the first stage", [](json& l) { l["stages"][1]["idle"] = l["stages"][0]["idle"]; },
       "Level 5: stages[1].idle: only the first stage has an idle scene"},
      {"variant naming no object", [](json& l) { l["stages"][0]["intro"]["variants"] = json::array({{{"case1", "Hero"}, {"case2", "Ghost"}}}); },
       "Level 5: stages[0].intro.variants[0].case2: 'Ghost' is not an object of this scene"},
      {"right answer the game does not know", [](json& l) { l["stages"][0]["rightAnswer"] = 3; },
       "Level 5: stages[0].rightAnswer: must be 0 (both right), 1 or 2"},
      {"misspelt track field",
       [](json& l) { l["stages"][0]["intro"]["tracks"] = {{"curves", {{{"target", "Hero"}, {"property", "alpha"}, {"keys", json::array()}, {"ease", 1}}}}}; },
       "Level 5: stages[0].intro.tracks.curves[0]: unknown field 'ease'"},
      {"track keys out of time order",
       [](json& l) { l["stages"][0]["intro"]["tracks"] = {{"curves", {{{"target", "Hero"}, {"property", "alpha"}, {"keys", {{1, 0}, {0, 1}}}}}}}; },
       "Level 5: stages[0].intro.tracks.curves[0].keys[1]: is out of time order (at 0 s, after a key at 1 s)"},
      {"track aimed at no object",
       [](json& l) { l["stages"][0]["intro"]["tracks"] = {{"activations", {{{"target", "Ghost"}, {"clips", json::array()}}}}}; },
       "Level 5: stages[0].intro.tracks.activations[0].target: 'Ghost' is not an object path of the template"},
      {"a filling prop given a place",
       [](json& l) { l["stages"][0]["intro"]["props"].push_back({{"name", "Night"}, {"sprite", "street-night"}, {"fill", true}, {"at", {0, 0}}}); },
       "Level 5: stages[0].intro.props[2].fill: a prop that fills the stage takes no 'at' or 'size'"},
      // The story's own faults, found at build and named in the source.
      {"a choice without its own outcome", [](json& l) { l["stages"][0]["rightAnswer"] = 0; },
       "Level 5: stages[0].rightAnswer: 0 without specialCaseSelection: answer 2 plays answer 1's success scene, so the choice has no "
       "outcome of its own; make the stage a story branch or give it one right answer"},
      {"a caption naming a place its scene does not show", [](json& l) { l["stages"][0]["intro"]["caption"] = "The station hall is warm."; },
       "Level 5: stages[0].intro.caption: names the place 'station', which the background 'park' does not show"},
      {"a caption naming a thing its scene does not draw", [](json& l) { l["stages"][0]["intro"]["caption"] = "Two crates stand by the wall."; },
       "Level 5: stages[0].intro.caption: names 'crate', which no prop of the scene draws (sprite 'crate'); draw it, or say it is not "
       "there ('no crate')"},
      {"a caption naming a thing by the alias sprites.json gives it", [](json& l) { l["stages"][0]["intro"]["caption"] = "He has one roll left."; },
       "Level 5: stages[0].intro.caption: names 'roll', which no prop of the scene draws (sprite 'bread'); draw it, or say it is not "
       "there ('no roll')"},
      {"a question that asks nothing", [](json& l) { l["stages"][1]["question"] = "The dog looks up at him."; },
       "Level 5: stages[1].question: is not a question: 'The dog looks up at him.' ends without a question mark"},
      {"a key twice", [](json&) {}, "-: -: the key 'level' appears twice in one object",
       [](std::string text) { return "{\"level\": 5," + text.substr(1); }},
      {"byte-order mark", [](json&) {}, "-: -: starts with a byte-order mark, which JSON does not allow",
       [](std::string text) { return "\xEF\xBB\xBF" + text; }},
  };
  // The parameter is an int and is cast before it is compared with the vector's unsigned size.
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < cases.size(); i += SourceFaultShard::kShards) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // A new folder for each row, so neither a broken source nor any output can pass from one row
    // to the next.
    testing_support::TempDir tmp;
    // Without the recursive option fs::copy takes only the files directly inside a folder, which
    // is how levels and art are copied. The folders below ask for their subfolders too.
    fs::copy(kSource / "story/levels", tmp.path() / "levels");
    fs::copy(kSource / "story/art", tmp.path() / "art");
    fs::copy(kSource / "story/hero", tmp.path() / "hero", fs::copy_options::recursive);
    fs::copy(kSource / "story/home", tmp.path() / "home", fs::copy_options::recursive);
    fs::copy(kSource / "story/screen", tmp.path() / "screen", fs::copy_options::recursive);
    fs::copy_file(kSource / "story/sprites.json", tmp.path() / "sprites.json");
    fs::path file = tmp.path() / "levels/level-05.json";
    json level = json::parse(ReadAll(file));
    c.breakIt(level);
    // The text edit works on this string, not on the shipped file's layout. The row with the
    // repeated key relies on the first character being the opening brace: it cuts that off and
    // puts its own beginning in front.
    std::string text = level.dump(2);
    WriteAll(file, c.editText ? c.editText(text) : text);
    auto r = Tool({"build", "--sources", tmp.path().string(), "--pictures", kPictures.string(), "--table",
                   (kSource / "assets/game.json").string(), "--out", (tmp.path() / "out").string()});
    EXPECT_EQ(r.status, 1);
    // Compares the whole error stream, so the row's fault must be named by file and field and must
    // be the only one.
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{file.string() + ": " + c.fault});
    EXPECT_FALSE(fs::exists(tmp.path() / "out"));
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, SourceFaultShard, ::testing::Range(0, SourceFaultShard::kShards));

}  // namespace

namespace {

// Pictures are real files: the drawings and the build's PNGs, copied, then one of them broken.
TEST(PackToolTest, ASpriteWithoutItsPictureOrOfAnotherSizeIsRefused) {
  // The expected line is a function because its paths depend on the row's temporary folders, which
  // exist only once the row runs. It gets the same two folders as the edit.
  struct Case {
    const char* name;
    std::function<void(const fs::path& story, const fs::path& pictures)> breakIt;
    std::function<std::string(const fs::path& story, const fs::path& pictures)> line;  // the one fault line
  };
  const std::vector<Case> cases = {
      {"missing picture", [](const fs::path&, const fs::path& pictures) { fs::remove(pictures / "bread.png"); },
       [](const fs::path& story, const fs::path& pictures) {
         return (pictures / "bread.png").string() + ": bread: -: missing: the picture of " + (story / "art/bread.svg").string() +
                " rasterised at 140x140 (the build's rsvg-convert step)";
       }},
      {"picture of another size",
       [](const fs::path&, const fs::path& pictures) {
         // hero.png is a sound picture of 140x320, so the size is the only thing wrong with it.
         // The overwrite option is required, as copy_file fails when the target already exists.
         fs::copy_file(pictures / "hero.png", pictures / "bread.png", fs::copy_options::overwrite_existing);
       },
       [](const fs::path&, const fs::path& pictures) {
         return (pictures / "bread.png").string() + ": bread: -: is 140x320 pixels; sprites.json declares 140x140";
       }},
      {"a person's picture rasterised at the listed size, not at its scale",
       [](const fs::path&, const fs::path& pictures) {
         // For a person the expected picture is the listed size times a scale, here 294x630, and
         // the fault line says so. The plain 140x140 of the bread above carries no such remark.
         fs::copy_file(pictures / "hero.png", pictures / "stranger.png", fs::copy_options::overwrite_existing);
       },
       [](const fs::path&, const fs::path& pictures) {
         return (pictures / "stranger.png").string() + ": stranger: -: is 140x320 pixels; sprites.json declares 294x630 (its listed size at its scale)";
       }},
      {"a person's drawing declaring its scaled size",
       [](const fs::path& story, const fs::path&) {
         // The drawing itself has to keep the listed size of 140x300; the scale applies when it is
         // rasterised. Multiplied by 2.1 that is 294x630, so this row writes into the drawing the
         // size that belongs to the picture.
         std::string svg = ReadAll(story / "art/mira.svg");
         WriteAll(story / "art/mira.svg", Replaced(Replaced(svg, "width=\"140\"", "width=\"294\""), "height=\"300\"", "height=\"630\""));
       },
       [](const fs::path& story, const fs::path&) {
         return (story / "art/mira.svg").string() + ": mira: -: is drawn at 294x630 pixels; sprites.json declares 140x300";
       }},
      {"picture that is no PNG", [](const fs::path&, const fs::path& pictures) { WriteAll(pictures / "bread.png", "GIF89a"); },
       [](const fs::path&, const fs::path& pictures) {
         return (pictures / "bread.png").string() + ": bread: -: is not a sound PNG file: no PNG signature";
       }},
      {"picture cut short",
       [](const fs::path&, const fs::path& pictures) {
         // Half of the file still has its signature, so it passes the check that stops the row
         // before and fails later, at a chunk whose stated length runs past the end.
         std::string bytes = ReadAll(pictures / "bread.png");
         WriteAll(pictures / "bread.png", bytes.substr(0, bytes.size() / 2));
       },
       [](const fs::path&, const fs::path& pictures) {
         return (pictures / "bread.png").string() + ": bread: -: is not a sound PNG file: a chunk longer than the file (chunk 2 at byte 51)";
       }},
      {"missing drawing", [](const fs::path& story, const fs::path&) { fs::remove(story / "art/coin.svg"); },
       [](const fs::path& story, const fs::path&) {
         return (story / "art/coin.svg").string() + ": coin: -: missing: every sprite of sprites.json is drawn as art/<sprite>.svg";
       }},
      {"drawing of another size",
       [](const fs::path& story, const fs::path&) {
         // Only the width changes, so the line reports 150x140 against the declared 140x140.
         std::string svg = ReadAll(story / "art/key.svg");
         WriteAll(story / "art/key.svg", Replaced(svg, "width=\"140\"", "width=\"150\""));
       },
       [](const fs::path& story, const fs::path&) {
         return (story / "art/key.svg").string() + ": key: -: is drawn at 150x140 pixels; sprites.json declares 140x140";
       }},
      {"a size in sprites.json the drawing does not have",
       [](const fs::path& story, const fs::path&) {
         // Here the declaration changes and the drawing stays, yet the fault is still laid to the
         // drawing, since the size in sprites.json is taken as the one to meet.
         json sprites = json::parse(ReadAll(story / "sprites.json"));
         sprites["crate"]["height"] = 150;
         WriteAll(story / "sprites.json", sprites.dump(2));
       },
       [](const fs::path& story, const fs::path&) {
         return (story / "art/crate.svg").string() + ": crate: -: is drawn at 140x140 pixels; sprites.json declares 140x150";
       }},
  };
  // Both folders are copied anew for each row, because a row may damage either.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir tmp;
    const fs::path story = tmp.path() / "story", pictures = tmp.path() / "pictures";
    fs::copy(kSource / "story", story, fs::copy_options::recursive);
    fs::copy(kPictures, pictures, fs::copy_options::recursive);
    c.breakIt(story, pictures);
    auto r = Tool({"build", "--sources", story.string(), "--pictures", pictures.string(), "--table",
                   (kSource / "assets/game.json").string(), "--out", (tmp.path() / "out").string()});
    EXPECT_EQ(r.status, 1);
    // One line is expected even where two things disagree: with the crate declared as 140x150, its
    // 140x140 picture no longer fits either, but the drawing alone is reported.
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{c.line(story, pictures)});
    EXPECT_FALSE(fs::exists(tmp.path() / "out"));
  }
}

// The packs carry the very bytes the build rasterised, so a downloaded pack needs nothing else.
TEST(PackToolTest, PacksCarryEachSpritesPicture) {
  testing_support::TempDir tmp;
  auto built = Tool({"build", "--sources", (kSource / "story").string(), "--pictures", kPictures.string(), "--table",
                     (kSource / "assets/game.json").string(), "--out", tmp.path().string()});
  ASSERT_EQ(built.status, 0) << built.err;
  auto pack = ReadPack(tmp.path() / "pack-01");
  int sprites = 0;
  // The names cover levels, templates and meshes as well as sprites. FindSprite gives nothing for
  // those, and they are skipped.
  for (auto& name : pack->AssetNames()) {
    auto sprite = pack->FindSprite(name);
    if (!sprite) continue;
    ++sprites;
    SCOPED_TRACE(name);
    ASSERT_TRUE(sprite->png);
    // Compared byte for byte with the build's PNG, so a picture that was decoded and encoded again
    // on its way into the pack would fail.
    EXPECT_EQ(*sprite->png, ReadAll(kPictures / (name + ".png")));
    EXPECT_TRUE(sprite->file.empty());
  }
  // Guards the loop above, which would pass without checking anything if the pack held no sprites.
  EXPECT_GE(sprites, 10) << "backgrounds, people and props";
  // The hero is no picture but a figure of meshes (docs/hero-sources.md), which the pack carries.
  EXPECT_FALSE(pack->FindSprite("hero"));
  // The hero is checked by the parts it is made of; these names must match the meshes in the pack.
  for (const char* part : {"Hero cap", "Hero head", "Hero body", "Hero trousers", "Hero shoes"}) EXPECT_TRUE(pack->FindMesh(part)) << part;
}

// The story as a map: a band a level, its stages' questions as text, each answer's scene by its
// kind (a branch's two scenes, the fails, the rewarded answers), the runs of levels that win skins;
// the same sources give the same bytes; sources with a fault draw nothing.
TEST(PackToolTest, GraphDrawsTheShippedStoryAsAMap) {
  testing_support::TempDir tmp;
  const fs::path svg = tmp.path() / "story.svg";
  // Needs no pictures folder: the map is drawn from the sources and the table alone.
  auto drawn = Tool({"graph", "--sources", (kSource / "story").string(), "--table", (kSource / "assets/game.json").string(), "--out", svg.string()});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.out, "tobin-pack: the story of 50 levels drawn in " + svg.string() + "\n");
  const std::string text = ReadAll(svg);
  // Counts how often a fragment occurs in the SVG. The closing and opening marks around the words
  // keep a longer label from being counted as a shorter one.
  auto count = [&](const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(text.rfind("<svg ", 0), 0u);
  // One group for each of the 50 levels. The equal count of closing tags shows that each group is
  // closed and that the drawing has no groups besides these.
  EXPECT_EQ(count("<g id=\"level-"), 50);
  EXPECT_EQ(count("</g>"), 50);
  EXPECT_NE(text.find(">It is cold. What does he do first?</text>"), std::string::npos) << "level 1's first question";
  EXPECT_NE(text.find(">1. Find Mira himself</text>"), std::string::npos);
  // A branch has two scenes, so the two labels must occur equally often; a branch drawn with one
  // of them missing would upset the balance.
  EXPECT_EQ(count(">branch 1</text>"), count(">branch 2</text>"));
  EXPECT_GE(count(">branch 2</text>"), 30) << "each either stage a branch";
  EXPECT_GT(count(">rewarded</text>"), 30);
  for (const char* won : {">wins Skin 3</text>", ">wins Skin 4</text>", ">wins Skin 5</text>", ">Skin 4: 3 of 8</text>"})
    EXPECT_EQ(count(won), 1) << won;
  EXPECT_GE(count("stroke-dasharray"), 24) << "a dashed box for each stage that follows an earlier choice";
  // Drawn to another file name, so the match also shows that the output path is not part of the
  // drawing.
  auto again = Tool({"graph", "--sources", (kSource / "story").string(), "--table", (kSource / "assets/game.json").string(), "--out",
                     (tmp.path() / "again.svg").string()});
  EXPECT_EQ(ReadAll(tmp.path() / "again.svg"), text);

  const fs::path story = tmp.path() / "story";
  fs::copy(kSource / "story", story, fs::copy_options::recursive);
  // Valid JSON with the right level number but nothing else, so reading succeeds and the fault
  // comes from the level's missing content.
  WriteAll(story / "levels/level-07.json", "{\"level\": 7}");
  auto faulty = Tool({"graph", "--sources", story.string(), "--table", (kSource / "assets/game.json").string(), "--out", (tmp.path() / "no.svg").string()});
  EXPECT_EQ(faulty.status, 1);
  EXPECT_FALSE(fs::exists(tmp.path() / "no.svg"));
  EXPECT_NE(faulty.err.find("level-07.json"), std::string::npos) << faulty.err;
}

// Fails when someone unbalances the shipped story: the figures `tobin-pack validate` prints are all
// in range, so it warns about none of them.
TEST(PackToolTest, ShippedStoryIsBalanced) {
  testing_support::TempDir tmp;
  auto built = Tool({"build", "--sources", (kSource / "story").string(), "--pictures", kPictures.string(), "--table",
                     (kSource / "assets/game.json").string(), "--out", tmp.path().string()});
  ASSERT_EQ(built.status, 0) << built.err;
  auto checked = Tool({"validate", "--table", (kSource / "assets/game.json").string(), "--packs", tmp.path().string()});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.err, "") << "the story is out of balance";
  const auto out = Lines(checked.out);
  // Looks for the start of each figure's line and leaves the numbers free, so rebalancing the
  // story within its limits does not break this part.
  for (const char* figure : {"tobin-pack: balance of ", "  answer 1 right: ", "  answer 2 right: ", "  either answer right: ",
                             "  third answer: ", "  rewarded answer: ", "  special-case choices followed by variants: "})
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](auto& l) { return l.rfind(figure, 0) == 0; })) << figure << "\n" << checked.out;

  // Loaded from the packs just built, not from the sources. The map is keyed by level number and
  // so runs in the order of play.
  std::map<int, std::shared_ptr<const LevelSO>> levels;
  for (int n = 1; n <= 50; ++n) levels[n] = ReadPack(tmp.path() / ("pack-0" + std::to_string((n - 1) / 10 + 1)))->LoadAsset<LevelSO>("Level " + std::to_string(n));
  // Computes the figures directly as well, so the limits below are held against numbers instead of
  // printed text.
  auto b = tools::StoryBalance::Of(levels);
  EXPECT_EQ(b.levels, 50);
  EXPECT_TRUE(b.Warnings().empty()) << b.Report();
  // Percentages without division, so nothing is rounded: of 50 stages with one right answer, 20
  // gives 2000 >= 2000 and passes, 19 gives 1900 and fails. The line below caps the share at 60 %
  // in the same way.
  EXPECT_GE(b.answer1Right * 100, 40 * b.oneRightAnswer);
  EXPECT_LE(b.answer1Right * 100, 60 * b.oneRightAnswer);
  // Strictly less than a third: of 150 stages, 49 gives 147 and passes, 50 gives 150 and fails.
  EXPECT_LT(b.either * 3, b.stages);
  EXPECT_GE(b.followedChoices.size(), 3u);
}

// A story out of balance still builds and plays; the tool says so, with the counts.
TEST_F(PackToolFaults, AnUnbalancedStoryIsWarnedAboutButPasses) {
  // Counted while the stages are changed, so the expected warnings follow the shipped story's size
  // and need no edit when a stage is added.
  int stages = 0;
  for (auto& [id, assets] : packs_)
    for (auto& a : assets)
      if (a.kind == "level")
        for (auto& stage : a.data["stages"]) {
          // With answer 1 right throughout, its share is 100 % and that of answer 2 is 0 %, which
          // accounts for two warnings. Clearing the third answers and the special-case choices
          // brings the other two.
          stage["rightAnswer"] = 1;
          stage["hasThirdAnswer"] = false;
          stage["isSpecialCaseSelection"] = false;
          ++stages;
        }
  // With no choice left, the scenes' variants would follow none (a fault of its own): they go too.
  for (auto& [id, assets] : packs_)
    for (auto& a : assets)
      if (a.kind == "template") {
        auto& components = a.data["components"];
        // Erasing gives back the iterator to the next component, so the loop moves on by itself in
        // that case and steps with std::next otherwise. Stepping after an erase would skip a
        // component.
        for (auto it = components.begin(); it != components.end();) it = (*it)["type"] == "SpecialCaseOnOff" ? components.erase(it) : std::next(it);
      }
  const std::string n = std::to_string(stages);
  // Warnings go to the error stream but leave the status at 0, unlike faults. The four lines are
  // compared in full and in order.
  auto r = Validate({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                              "tobin-pack: warning: answer 1 is right in " + n + " of the " + n +
                                  " stages with one right answer (100 %); keep each of answers 1 and 2 right in 40-60 %, so "
                                  "always tapping one of them fails",
                              "tobin-pack: warning: answer 2 is right in 0 of the " + n +
                                  " stages with one right answer (0 %); keep each of answers 1 and 2 right in 40-60 %, so always "
                                  "tapping one of them fails",
                              "tobin-pack: warning: a third answer is offered in 0 of " + n +
                                  " stages (0 %); about one stage in four (20-30 %) is wanted",
                              "tobin-pack: warning: 0 levels (none) have a special-case choice that a later scene of the level or "
                              "the next one follows with a SpecialCaseOnOff; at least 3 are wanted"}));
  // The share of stages where either answer is right is 0, which lies within its limit of below 33
  // %. It is therefore printed among the figures on the output stream and draws no warning.
  EXPECT_NE(r.out.find("  either answer right: 0 of " + n + " stages (0 %; below 33 % wanted)"), std::string::npos) << r.out;
}

}  // namespace
