#pragma once
// The economy's part of the game scene (money and energy) on a real preferences file, with the
// hand-moved real clock, a recording analytics endpoint and a trace of the economy's channels.
// StartScene is an app start on the current data folder: every earlier runtime ends first, so
// statics and channels begin afresh and only the preferences file carries over.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Channel.h"
#include "economy/CurrencyManager.h"
#include "economy/EnergyManager.h"
#include "sdk/analytics/Analytics.h"
#include "support/RecordingEndpoint.h"
#include "support/RuntimeFixture.h"

namespace testing_support {

using Lines = std::vector<std::string>;

class EconomyTest : public RuntimeFixture {
 protected:
  static constexpr int kReward = 25;         // earningMoneyAmountForLevelPass
  static constexpr int kContinuePrice = 40;  // moneyAmountForContinueButton
  // 2027-01-01 00:00:00 UTC, a whole second, so the clock's fraction starts at zero.
  static constexpr std::int64_t kStart = 1798761600;
  // A step that binary fractions hold exactly: checks fall on whole game seconds, never a frame late.
  static constexpr double kStep = 0.25;

  std::shared_ptr<RecordingEndpoint> endpoint;
  Lines raises;  // "OnEnergyAmountUpdated(4,4,true)", owner stripped, economy channels only
  CurrencyManager* currency = nullptr;
  EnergyManager* energy = nullptr;

  void TearDown() override {
    engine::SetChannelTrace({});
    world().Clear();
  }

  // `prepare` writes what an earlier run of the app would have left in the store.
  void StartScene(const std::function<void(engine::PrefsStore&)>& prepare = {}) {
    world().Clear();
    runtime.reset();
    runtime = MakeRuntime();
    if (prepare) prepare(runtime->prefs);
    endpoint = std::make_shared<RecordingEndpoint>();
    Tandem::Analytics::AddEndpoint(endpoint);
    raises.clear();
    engine::SetChannelTrace([this](std::string_view name, const nlohmann::json& args) {
      if (!name.starts_with("EnergyManager.") && !name.starts_with("CurrencyManager.")) return;
      std::string line(name.substr(name.find('.') + 1));
      if (!args.empty()) {
        const std::string a = args.dump();
        line += "(" + a.substr(1, a.size() - 2) + ")";
      }
      raises.push_back(line);
    });
    engine::World::BuildScope scope(world());
    currency = world().CreateObject("currencyManager")->AddComponent<CurrencyManager>();
    currency->earningMoneyAmountForLevelPass = kReward;
    currency->moneyAmountForContinueButton = kContinuePrice;
    energy = world().CreateObject("energyManager")->AddComponent<EnergyManager>();
  }

  // The app runs for `seconds`: real and game time advance together in fixed steps, the real
  // clock first, so a frame at game time t sees the real clock at its start plus t.
  void Live(double seconds) {
    const double end = world().clock().unscaledTime() + seconds - 1e-9;
    while (world().clock().unscaledTime() < end) {
      realClock->Advance(std::chrono::duration<double>(kStep));
      runtime->Step(kStep);
    }
  }
  void SetRealClock(std::int64_t unixSeconds) {
    realClock->Set(engine::RealClock::TimePoint{std::chrono::seconds{unixSeconds}});
  }
  std::int64_t Now() const { return realClock->UnixSeconds(); }
};

}  // namespace testing_support
