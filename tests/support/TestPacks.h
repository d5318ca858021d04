#pragma once
// Small level packs built in code: every level has `stages` stages whose timelines all end with
// the end signal after `duration` seconds.
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"

namespace testing_support {

// The assets MakePack writes, for a test that spoils one of them first.
inline std::vector<engine::BundleAsset> MakePackAssets(const std::vector<int>& levels, int stages = 1, double duration = 0.2) {
  using nlohmann::json;
  json timeline = {{"duration", duration},
                   {"signals", {{{"time", duration}, {"receiver", "TimelineEventHandler.EndIntroAnimation"}}}}};
  json tmpl = {{"name", "Intro"},
               {"components", {{{"type", "TimelinePlayer"}, {"fields", {{"timeline", timeline}}}},
                               {{"type", "TimelineEventHandler"}, {"fields", json::object()}}}}};
  std::vector<engine::BundleAsset> assets{{"Intro", "template", tmpl}};
  for (int n : levels) {
    json list = json::array();
    for (int k = 0; k < stages; ++k)
      list.push_back({{"pdIntroIdle", "Intro"}, {"pdIntro", "Intro"}, {"pdSuccess", "Intro"}, {"pdFail", "Intro"},
                      {"pdRewardedAnswer", "Intro"}, {"questText", "Question " + std::to_string(k + 1) + " of level " + std::to_string(n)},
                      {"answer1Text", "Yes"}, {"answer2Text", "No"}, {"rightAnswer", 1}});
    assets.push_back({"Level " + std::to_string(n), "level", {{"stages", list}}});
  }
  return assets;
}

inline std::string MakePack(const std::vector<int>& levels, int stages = 1, double duration = 0.2) {
  return engine::ContentBundle::Write(MakePackAssets(levels, stages, duration));
}

}  // namespace testing_support
