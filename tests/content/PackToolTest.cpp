#include "tools/PackTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "core/LevelSO.h"
#include "engine/assets/ContentBundle.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tools::PackTool;

const fs::path kSource = TOBIN_SOURCE_DIR;

struct Result {
  int status;
  std::string out, err;
};

Result Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = PackTool::Run(args, out, err);
  return {status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::shared_ptr<engine::ContentBundle> ReadPack(const fs::path& file) {
  return engine::ContentBundle::Read(ReadAll(file), file.string());
}

TEST(PackToolTest, ShippedContentBuildsIntoSoundPacks) {
  testing_support::TempDir tmp;
  auto built = Tool({"build", "--sources", (kSource / "story").string(), "--table", (kSource / "assets/game.json").string(),
                     "--out", (tmp.path() / "packs").string(), "--included-out", (tmp.path() / "assets").string()});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
  for (const char* id : {"pack-01", "pack-02", "pack-03", "pack-04", "pack-05"}) EXPECT_TRUE(fs::is_regular_file(tmp.path() / "packs" / id)) << id;
  // Only the pack the app ships goes into its built-in files.
  std::vector<std::string> included;
  for (auto& e : fs::directory_iterator(tmp.path() / "assets")) included.push_back(e.path().filename().string());
  EXPECT_EQ(included, std::vector<std::string>{"pack-01"});

  auto checked = Tool({"validate", "--table", (kSource / "assets/game.json").string(), "--packs", (tmp.path() / "packs").string()});
  EXPECT_EQ(checked.status, 0) << checked.err;

  // The story branch: level 3 opens with a special-case choice that the next stage's intro follows.
  auto pack = ReadPack(tmp.path() / "packs/pack-01");
  auto level3 = pack->LoadAsset<LevelSO>("Level 3");
  ASSERT_TRUE(level3);
  EXPECT_TRUE(level3->stages.at(0).isSpecialCaseSelection);
  const engine::ComponentSpec* variant = nullptr;
  for (auto& c : level3->stages.at(1).pdIntro->components)
    if (c.type == "SpecialCaseOnOff") variant = &c;
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->fields.at("case1Object"), "Mira");
  EXPECT_EQ(variant->fields.at("case2Object"), "Officer");

  // The demo covers every kind of stage, in levels of 2 to 4 stages.
  int third = 0, rewarded = 0;
  for (int n = 1; n <= 50; ++n) {
    auto file = tmp.path() / "packs" / ("pack-0" + std::to_string((n - 1) / 10 + 1));
    auto level = ReadPack(file)->LoadAsset<LevelSO>("Level " + std::to_string(n));
    ASSERT_TRUE(level) << n;
    EXPECT_GE(level->stages.size(), 2u) << n;
    EXPECT_LE(level->stages.size(), 4u) << n;
    for (auto& s : level->stages) {
      third += s.hasThirdAnswer && !s.answer3Text.empty();
      rewarded += s.hasRewardedAnswer && s.pdRewardedAnswer && !s.rewardedAnswerText.empty();
    }
  }
  EXPECT_GT(third, 0);
  EXPECT_GT(rewarded, 0);
}

TEST(PackToolTest, BuildIsDeterministic) {
  testing_support::TempDir tmp;
  for (const char* out : {"a", "b"}) {
    auto r = Tool({"build", "--sources", (kSource / "story").string(), "--table", (kSource / "assets/game.json").string(), "--out",
                   (tmp.path() / out).string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  for (auto& e : fs::directory_iterator(tmp.path() / "a")) {
    SCOPED_TRACE(e.path().filename().string());
    std::string a = ReadAll(e.path());
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadAll(tmp.path() / "b" / e.path().filename()));
  }
}

// Packs built from the shipped sources, held as assets so a case can break one thing before writing.
class PackToolFaults : public ::testing::Test {
 public:
  void SetUp() override {
    PackTool::RegisterContentKinds();
    std::vector<tools::PackFault> faults;
    auto sources = tools::LevelSourceCompiler::CompileDirectory(kSource / "story", faults);
    table_ = json::parse(ReadAll(kSource / "assets/game.json"));
    auto parsed = tools::PackTable::Read(kSource / "assets/game.json", faults);
    ASSERT_TRUE(parsed);
    for (auto& p : parsed->packs) packs_[p.id] = PackTool::PackAssets(p, sources, "game.json", faults);
    ASSERT_TRUE(faults.empty()) << faults.front().Line();
  }
  json& Asset(const std::string& pack, const std::string& name) {
    for (auto& a : packs_.at(pack))
      if (a.name == name) return a.data;
    throw std::out_of_range(name);
  }
  Result Validate(const std::vector<std::string>& extra) {
    WriteAll(tmp_.path() / "game.json", table_.dump());
    for (auto& [id, assets] : packs_) WriteAll(tmp_.path() / "packs" / id, engine::ContentBundle::Write(assets));
    std::vector<std::string> args{"validate", "--table", Table(), "--packs", (tmp_.path() / "packs").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Tool(args);
  }
  std::string Table() const { return (tmp_.path() / "game.json").string(); }
  std::string Pack(const std::string& id) const { return (tmp_.path() / "packs" / id).string(); }

  testing_support::TempDir tmp_;
  json table_;
  std::map<std::string, std::vector<engine::BundleAsset>> packs_;
};

json& Timeline(json& templ) {
  for (auto& c : templ.at("components"))
    if (c.at("type") == "TimelinePlayer") return c.at("fields").at("timeline");
  throw std::out_of_range("no timeline");
}

TEST_F(PackToolFaults, EachFaultIsReportedWhereItIs) {
  struct Case {
    const char* name;
    std::function<void(PackToolFaults&)> breakIt;
    std::vector<std::string> extraArgs;
    bool inTable;         // the fault names the table, not pack-02
    std::string fault;    // after "<file>: "; empty: the packs are sound
  };
  auto stages = [](PackToolFaults& t, int count) {
    json& level = t.Asset("pack-02", "Level 12");
    json stage = level["stages"][1];
    while (static_cast<int>(level["stages"].size()) < count) level["stages"].push_back(stage);
  };
  std::vector<Case> cases = {
      {"level in no pack",
       [](PackToolFaults& t) {
         auto& levels = t.table_["LevelPackInfos"][1]["levels"];
         levels.erase(levels.begin() + 1);
       },
       {}, true, "LevelPackInfos: levels: level 12 is in no pack"},
      {"level fetched in advance in no pack",
       [](PackToolFaults& t) {
         auto& levels = t.table_["LevelPackInfos"][2]["levels"];
         levels.erase(levels.begin());
       },
       {}, true, "LevelPackInfos: levels: level 21 is in no pack"},
      {"fail timeline without end signal",
       [](PackToolFaults& t) { Timeline(t.Asset("pack-02", "Level 12 stage 2 fail")).erase("signals"); }, {}, false,
       "Level 12: stages[1].pdFail: no end signal (TimelineEventHandler.EndIntroAnimation at the timeline's end)"},
      {"pack lacks a level it lists",
       [](PackToolFaults& t) {
         auto& a = t.packs_.at("pack-02");
         a.erase(std::find_if(a.begin(), a.end(), [](auto& x) { return x.name == "Level 12"; }));
       },
       {}, false, "Level 12: -: the table lists level 12 in this pack, which does not hold it"},
      {"no end signal", [](PackToolFaults& t) { Timeline(t.Asset("pack-02", "Level 12 stage 1 success")).erase("signals"); }, {}, false,
       "Level 12: stages[0].pdSuccess: no end signal (TimelineEventHandler.EndIntroAnimation at the timeline's end)"},
      {"two end signals",
       [](PackToolFaults& t) {
         json& signals = Timeline(t.Asset("pack-02", "Level 12 stage 2 fail"))["signals"];
         json early = signals[0];
         early["time"] = 0.5;
         signals.push_back(early);
       },
       {}, false, "Level 12: stages[1].pdFail: 2 end signals; a timeline carries exactly one, at its end"},
      {"end signal too early",
       [](PackToolFaults& t) { Timeline(t.Asset("pack-02", "Level 12 stage 2 fail"))["signals"][0]["time"] = 1.0; }, {}, false,
       "Level 12: stages[1].pdFail: the end signal is at 1 s, not at the timeline's end (2 s)"},
      {"end signal target without handler",
       [](PackToolFaults& t) {
         auto& comps = t.Asset("pack-02", "Level 12 stage 1 intro")["components"];
         comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c["type"] == "TimelineEventHandler"; }), comps.end());
       },
       {}, false, "Level 12: stages[0].pdIntro: the end signal's target '' has no TimelineEventHandler"},
      {"too many stages", [&](PackToolFaults& t) { stages(t, 6); }, {}, false, "Level 12: stages: 6 stages, more than the 5 stage marks"},
      {"stage marks from the table", [&](PackToolFaults& t) {
         stages(t, 6);
         t.table_["stageMarks"] = 6;
       }, {}, false, ""},
      {"stage marks option wins over the table", [&](PackToolFaults& t) {
         stages(t, 6);
         t.table_["stageMarks"] = 6;
       },
       {"--stage-marks", "5"}, false, "Level 12: stages: 6 stages, more than the 5 stage marks"},
      {"missing intro", [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][1]["pdIntro"] = nullptr; }, {}, false,
       "Level 12: stages[1].pdIntro: missing"},
      {"missing idle", [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][0]["pdIntroIdle"] = nullptr; }, {}, false,
       "Level 12: stages[0].pdIntroIdle: missing"},
      {"rewarded answer without its timeline",
       [](PackToolFaults& t) { t.Asset("pack-02", "Level 12")["stages"][0]["hasRewardedAnswer"] = true; }, {}, false,
       "Level 12: stages[0].pdRewardedAnswer: missing"},
      {"more levels asked for than packed", [](PackToolFaults&) {}, {"--levels", "51"}, true,
       "LevelPackInfos: levels: level 51 is in no pack"},
      {"the game's number of levels comes from the table", [](PackToolFaults& t) { t.table_["totalNumberOfLevels"] = 51; }, {},
       true, "LevelPackInfos: levels: level 51 is in no pack"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.breakIt(*this);
    auto r = Validate(c.extraArgs);
    if (c.fault.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(Lines(r.err), std::vector<std::string>{(c.inTable ? Table() : Pack("pack-02")) + ": " + c.fault});
    }
  }
}

TEST_F(PackToolFaults, UnreadablePackIsAFault) {
  Validate({});
  fs::remove(Pack("pack-03"));
  auto missing = Tool({"validate", "--table", Table(), "--packs", (tmp_.path() / "packs").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(Lines(missing.err), std::vector<std::string>{Pack("pack-03") + ": -: -: cannot be read (pack 'pack-03' of the table)"});

  WriteAll(Pack("pack-03"), "not a pack");
  auto garbage = Tool({"validate", "--table", Table(), "--packs", (tmp_.path() / "packs").string()});
  EXPECT_EQ(garbage.status, 1);
  ASSERT_EQ(Lines(garbage.err).size(), 1u);
  EXPECT_EQ(Lines(garbage.err)[0].rfind(Pack("pack-03") + ": -: -: ", 0), 0u) << garbage.err;
}

TEST(PackToolTest, UsageErrorsExitWithTwo) {
  std::vector<std::vector<std::string>> cases = {
      {},
      {"pack"},
      {"validate", "--table", "game.json"},
      {"validate", "--table", "game.json", "--packs", "p", "--levels", "ten"},
      {"validate", "--table", "game.json", "--packs", "p", "--stage-marks", "0"},
      {"validate", "--table", "game.json", "--packs"},
      {"build", "--sources", "content", "--table", "game.json"},
      {"build", "--sources", "content", "--table", "game.json", "--out", "o", "--packs", "p"},
  };
  for (auto& args : cases) {
    std::string joined;
    for (auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    auto r = Tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("tobin-pack"), std::string::npos) << r.err;
  }
}

// Writers get faults against their own file and field, and nothing is written.
TEST(PackToolTest, SourceFaultsNameTheSourceFile) {
  struct Case {
    const char* name;
    std::function<void(json&)> breakIt;
    std::string fault;  // after "<file>: "
  };
  std::vector<Case> cases = {
      {"missing intro", [](json& l) { l["stages"][0].erase("intro"); }, "Level 5: stages[0].intro: is missing"},
      {"misspelt field", [](json& l) { l["stages"][1]["questoin"] = "?"; }, "Level 5: stages[1].questoin: unknown field"},
      {"unknown sprite", [](json& l) { l["stages"][0]["fail"]["background"] = "moon"; },
       "Level 5: stages[0].fail.background: no sprite 'moon' in sprites.json"},
      {"hand-written end signal",
       [](json& l) {
         l["stages"][0]["success"]["tracks"] = {
             {"signals", json::array({{{"time", 2}, {"target", ""}, {"receiver", "TimelineEventHandler.EndIntroAnimation"}}})}};
       },
       "Level 5: stages[0].success.tracks.signals: the end signal is added by the tool; do not write it"},
      {"idle past the first stage", [](json& l) { l["stages"][1]["idle"] = l["stages"][0]["idle"]; },
       "Level 5: stages[1].idle: only the first stage has an idle scene"},
      {"variant naming no object", [](json& l) { l["stages"][0]["intro"]["variants"] = json::array({{{"case1", "Hero"}, {"case2", "Ghost"}}}); },
       "Level 5: stages[0].intro.variants[0].case2: 'Ghost' is not an object of this scene"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir tmp;
    fs::copy(kSource / "story/levels", tmp.path() / "levels");
    fs::copy_file(kSource / "story/sprites.json", tmp.path() / "sprites.json");
    fs::path file = tmp.path() / "levels/level-05.json";
    json level = json::parse(ReadAll(file));
    c.breakIt(level);
    WriteAll(file, level.dump(2));
    auto r = Tool({"build", "--sources", tmp.path().string(), "--table", (kSource / "assets/game.json").string(), "--out",
                   (tmp.path() / "out").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{file.string() + ": " + c.fault});
    EXPECT_FALSE(fs::exists(tmp.path() / "out"));
  }
}

}  // namespace
