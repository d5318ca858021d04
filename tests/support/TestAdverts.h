#pragma once
// The phone's stand-ins and the SDK's advert manager on a test's runtime: the test-advert network
// configured from a JSON text (docs/platform-config.md), a mediation key and two ad units in the
// SDK settings, and every journal line recorded with the unscaled time it came at. Make it after
// the runtime (whose start resets the SDK settings); it ends its phone first when it goes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "platform/Phone.h"
#include "sdk/adverts/AdManager.h"
#include "sdk/analytics/Analytics.h"
#include "support/TempDir.h"

namespace testing_support {

class TestAdverts {
 public:
  static constexpr const char* kRewardedUnit = "3f9a1c0d7e5b2a48";
  static constexpr const char* kInterstitialUnit = "b81e4d2c9a07f365";

  struct Noted {
    double at;  // unscaled time
    platform::Journal::Line line;
  };

  // `startManager` false: the test makes the advert manager itself (AdManager::Instance).
  explicit TestAdverts(engine::Runtime& runtime, const std::string& platformConfig = "{}", bool startManager = true)
      : runtime_(runtime) {
    const auto file = dir_.path() / "test-platform.json";
    std::ofstream(file) << platformConfig;
    Tandem::Analytics::settings.MediationSDKKey = "test-mediation-key";
    Tandem::Analytics::settings.MediationRewardedAdUnitAndroidId = kRewardedUnit;
    Tandem::Analytics::settings.MediationInterstitialAdUnitAndroidId = kInterstitialUnit;
    platform::PhoneOptions options;
    options.configFile = file;
    options.journal = [this](const platform::Journal::Line& line) {
      journal.push_back({runtime_.world.clock().unscaledTime(), line});
    };
    phone_ = std::make_unique<platform::Phone>(runtime, std::move(options));
    if (startManager) manager = Tandem::AdManager::Instance();
  }
  ~TestAdverts() { phone_.reset(); }

  platform::Phone& phone() { return *phone_; }
  platform::TestAdNetwork& network() { return phone_->ads; }

  // Runs frames of `step` until `done` holds; false when `maxSeconds` of unscaled time pass first.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30, double step = 0.05) {
    const double end = runtime_.world.clock().unscaledTime() + maxSeconds;
    while (!done()) {
      if (runtime_.world.clock().unscaledTime() >= end) return false;
      runtime_.Step(step);
    }
    return true;
  }
  // Until the network has a rewarded advert ready for the manager.
  bool RunUntilRewardedReady(double step = 0.05) {
    return RunUntil([this] { return network().IsRewardedAdReady(kRewardedUnit); }, 30, step);
  }

  // The "e" of every "ad" line, in order, e.g. "show", "displayed", "reward", "hide".
  std::vector<std::string> AdEvents() const {
    std::vector<std::string> out;
    for (const auto& n : journal)
      if (n.line["k"] == "ad") out.push_back(n.line["e"].get<std::string>());
    return out;
  }
  // When the first "ad" line with that "e" (and format, if given) came; -1 when none did.
  double FirstAt(const std::string& event, const std::string& format = "") const {
    for (const auto& n : journal)
      if (n.line["k"] == "ad" && n.line["e"] == event && (format.empty() || n.line.value("format", "") == format))
        return n.at;
    return -1;
  }
  std::size_t Count(const std::string& event, const std::string& format = "") const {
    std::size_t count = 0;
    for (const auto& n : journal)
      if (n.line["k"] == "ad" && n.line["e"] == event && (format.empty() || n.line.value("format", "") == format))
        ++count;
    return count;
  }

  Tandem::AdManager* manager = nullptr;
  std::vector<Noted> journal;

 private:
  engine::Runtime& runtime_;
  TempDir dir_;
  std::unique_ptr<platform::Phone> phone_;
};

}  // namespace testing_support
