/*
 * Builds a scene in which StageManager can run and turns what it does into text that tests can
 * compare. A test selects a level made by MakeLevel, raises button channels and lets time pass,
 * then reads the trace, the analytics endpoint and the timeline objects under stageHolder. Trace
 * and endpoint keep growing through a test, so the trace has to be cleared before the part that is
 * to be compared as a whole.
 */
#pragma once
// A game scene with just the stage flow: a stage holder and a StageManager, levels built in code
// whose timelines fire their end signal after a short time, and a trace of every channel raise.
#include <memory>
#include <string>
#include <vector>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelManager.h"
#include "core/StageManager.h"
#include "sdk/analytics/Analytics.h"
#include "support/RecordingEndpoint.h"
#include "support/RuntimeFixture.h"
#include "ui/UIManager.h"

namespace testing_support {

// The end signal, if wanted, is placed exactly at duration. Without it the timeline runs out
// silently and the flow is not told that it ended.
struct TimelineShape {
  std::string name;
  double duration = 0.3;
  bool endSignal = true;
};

class StageFlowTest : public RuntimeFixture {
 protected:
  std::vector<std::string> trace;
  std::shared_ptr<RecordingEndpoint> endpoint = std::make_shared<RecordingEndpoint>();
  StageManager* stageManager = nullptr;
  engine::GameObject* stageHolder = nullptr;
  std::map<std::string, size_t> countsBefore;

  void SetUp() override {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    Tandem::Analytics::AddEndpoint(endpoint);
    // Must come before the StageManager is created, or its own joins would be part of the
    // baseline.
    countsBefore = engine::ChannelRegistry::ListenerCounts();
    engine::SetChannelTrace([this](std::string_view name, const nlohmann::json& args) {
      // Drops the owner's prefix: "UIManager.OnNextButtonPressed" becomes "OnNextButtonPressed".
      // For a name with no dot, npos + 1 wraps to 0 and the whole name is kept.
      std::string line(name.substr(name.find('.') + 1));
      if (!args.empty()) {
        std::string a = args.dump();
        // Swaps the brackets of the JSON array for parentheses: ["Level 1",0,false] ends up as
        // OnLevelSelected("Level 1",0,false).
        line += "(" + a.substr(1, a.size() - 2) + ")";
      }
      trace.push_back(line);
    });
    engine::World::BuildScope scope(world());
    stageHolder = world().CreateObject("stageHolder");
    stageManager = world().CreateObject("stageManager")->AddComponent<StageManager>();
    stageManager->stageHolder = stageHolder;
    stageManager->startTransitionDuration = 0.5f;
    stageManager->stopTransitionDuration = 0.25f;
  }
  // The trace callback captures this, so it has to be taken out before the fixture object goes.
  void TearDown() override { engine::SetChannelTrace({}); }


 public:
  static engine::TemplateRef Timeline(const TimelineShape& shape, std::vector<engine::ObjectTemplate> children = {},
                                      std::vector<engine::ComponentSpec> extra = {}) {
    auto t = std::make_shared<engine::ObjectTemplate>();
    t->name = shape.name;
    nlohmann::json timeline = {{"duration", shape.duration}};
    if (shape.endSignal)
      timeline["signals"] = {{{"time", shape.duration}, {"receiver", "TimelineEventHandler.EndIntroAnimation"}}};
    t->components = {{"TimelinePlayer", {{"timeline", timeline}}}, {"TimelineEventHandler", nlohmann::json::object()}};
    for (auto& e : extra) t->components.push_back(e);
    t->children = std::move(children);
    engine::ComponentRegistry::ValidateTemplate(*t);
    return t;
  }
  // Stage k's timelines are named "idle", "intro{k}", "success{k}", "fail{k}", "rewarded{k}".
  static LevelSORef MakeLevel(int stages, std::string name = "Level 1") {
    // The object itself is not const, so tests that need another right answer or intro may cast
    // away the const of the returned reference.
    auto level = std::make_shared<LevelSO>();
    level->name = std::move(name);
    for (int k = 0; k < stages; ++k) {
      Stage s;
      s.pdIntroIdle = Timeline({"idle", 1.0, false});
      s.pdIntro = Timeline({"intro" + std::to_string(k)});
      s.pdSuccess = Timeline({"success" + std::to_string(k)});
      s.pdFail = Timeline({"fail" + std::to_string(k)});
      s.pdRewardedAnswer = Timeline({"rewarded" + std::to_string(k)});
      s.questText = "Question " + std::to_string(k);
      s.rightAnswer = 1;
      level->stages.push_back(s);
    }
    return level;
  }

 protected:
  void Select(LevelSORef level, int index, bool start) { LevelManager::OnLevelSelected.Raise(std::move(level), index, start); }
  // The timeline instance created last (the one not yet destroyed).
  std::string Instance() {
    // Walks from the newest child back and passes over those waiting to be destroyed: right after
    // tap to start, idle and intro0 are both children, and the result is intro0.
    for (auto it = stageHolder->children().rbegin(); it != stageHolder->children().rend(); ++it)
      if (!(*it)->IsDestroyRequested()) return (*it)->name();
    return "";
  }
  bool Saw(const std::string& line) const { return std::find(trace.begin(), trace.end(), line) != trace.end(); }
  // Outlasts the default intro of 0.3 by 0.1, so the end signal has been handled and the question
  // stands open.
  void PlayToQuestion() { Wait(0.4); }
  void Answer(engine::Channel<>& channel) {
    trace.clear();
    channel.Raise();
  }
};

}  // namespace testing_support
