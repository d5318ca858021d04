#include "economy/EnergyManager.h"

#include <algorithm>
#include <limits>

#include "channels/StageManagerChannels.h"
#include "channels/UIManagerChannels.h"
#include "engine/base/Saturated.h"
#include "engine/runtime/Facades.h"
#include "engine/runtime/Runtime.h"

namespace {

constexpr const char* kEnergyCountKey = "currentAmountOfEnergy";
constexpr const char* kLastEnergyEarnedKey = "lastEnergyEarned";
constexpr std::int64_t kMostAheadSeconds = 24 * 60 * 60;

}  // namespace

void EnergyManager::Awake() {
  maxAmountOfEnergy = kMaxAmountOfEnergy;
  timeToRefillOneEnergyInSeconds = kTimeToRefillOneEnergyInSeconds;
  world().SetService(this);
  subscriptions_.Join<&EnergyManager::OnStageFailForEnergySystem>(StageManagerChannels::OnStageFailForEnergySystem, this);
  subscriptions_.Join<&EnergyManager::OnLevelRestarted>(StageManagerChannels::OnLevelRestarted, this);
  subscriptions_.Join<&EnergyManager::OnWatchedAdForRefillEnergy>(UIManagerChannels::OnWatchedAdForRefillEnergy, this);
}

void EnergyManager::Start() {
  const std::int32_t count = EnergyCount();
  OnEnergyAmountUpdated.Raise(count, maxAmountOfEnergy, count > 0);
}

std::int64_t EnergyManager::UnixTimeStamp() const { return runtime().realClock().UnixSeconds(); }

std::int32_t EnergyManager::EnergyCount() {
  if (_EnergyCount >= 0) return _EnergyCount;
  // A negative count stored by an earlier version reads as empty.
  _EnergyCount = std::clamp(runtime().prefs.GetInt(kEnergyCountKey, maxAmountOfEnergy), 0, std::max(maxAmountOfEnergy, 0));
  return _EnergyCount;
}

// Never below 0: a fail on an empty meter (a level picked or restarted some other way) costs
// nothing more, so the meter never shows a debt that the refill would have to pay back first.
void EnergyManager::EnergyCount(std::int32_t value) {
  const std::int32_t before = _EnergyCount;
  value = std::max(value, 0);
  runtime().prefs.SetInt(kEnergyCountKey, value);
  _EnergyCount = std::min(value, maxAmountOfEnergy);
  if (_EnergyCount != before) OnEnergyAmountUpdated.Raise(_EnergyCount, maxAmountOfEnergy, _EnergyCount > 0);
}

// Read through the 64-bit API, so a reference written by a 32-bit set reads the same.
std::int64_t EnergyManager::LastEnergyEarnedTime() {
  if (_LastEnergyEarnedTime >= 0) return _LastEnergyEarnedTime;
  std::int64_t stored = runtime().prefs.GetInt64(kLastEnergyEarnedKey, -1);
  const std::int64_t now = UnixTimeStamp();
  // A clock set back shows as a reference somewhat ahead, which the refill waits out; one more than
  // a day ahead is no clock's doing (a damaged or edited file), and would hold the meter empty for
  // good. It counts as unread.
  if (stored > now + kMostAheadSeconds) {
    engine::Debug::LogWarning(std::string(kLastEnergyEarnedKey) + " is " + std::to_string(stored) + ", more than " +
                              std::to_string(kMostAheadSeconds) + " s after the clock's " + std::to_string(now) +
                              "; the refill counts from now");
    stored = -1;
  }
  if (stored < 0) {
    stored = now;
    runtime().prefs.SetInt64(kLastEnergyEarnedKey, stored);
  }
  _LastEnergyEarnedTime = stored;
  return _LastEnergyEarnedTime;
}

void EnergyManager::LastEnergyEarnedTime(std::int64_t value) {
  _LastEnergyEarnedTime = value;
  runtime().prefs.SetInt64(kLastEnergyEarnedKey, value);
}

void EnergyManager::AddEnergy(std::int64_t units) { EnergyCount(engine::Saturated(EnergyCount() + units)); }

void EnergyManager::Update() {
  const double now = world().clock().time();
  if (nextCalculation > now) return;
  nextCalculation = static_cast<float>(now + 1.0);
  CheckRefill();
}

// The reference advances in whole periods even when the meter is full, so a unit spent from a full
// meter comes back when the running period ends, not a full period after the spending. The clock
// is read once, so one check never mixes two different seconds.
void EnergyManager::CheckRefill() {
  const std::int64_t period = std::max(timeToRefillOneEnergyInSeconds, 1);  // the field is public: never divide by 0
  const std::int64_t now = UnixTimeStamp();
  const std::int64_t last = LastEnergyEarnedTime();
  const std::int64_t elapsed = now - last;
  const std::int64_t units = elapsed / period;  // toward zero: a clock set backwards gives none
  if (units > 0) {
    AddEnergy(units);
    LastEnergyEarnedTime(now - elapsed % period);
    return;
  }
  OnEnergyFillCounterUpdated.Raise(engine::Saturated(last + period - now), EnergyCount() < maxAmountOfEnergy);
}

void EnergyManager::OnStageFailForEnergySystem(bool, int) { AddEnergy(-1); }

void EnergyManager::OnLevelRestarted() { AddEnergy(1); }

void EnergyManager::OnWatchedAdForRefillEnergy() { EnergyCount(maxAmountOfEnergy); }
