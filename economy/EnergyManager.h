#pragma once
// Energy: a failed stage costs one unit, a continue gives it back, and one unit comes back every
// period of real time up to the maximum. Owns the count ("currentAmountOfEnergy") and the refill
// reference time ("lastEnergyEarned", whole UTC seconds, 64-bit), read on first use and written
// on every change. Real time comes only from the runtime's injected clock, so time spent with the
// app closed counts and tests move it by hand. One per scene; the UI reads EnergyCount() to gate
// starting and restarting.
//
// Kept on purpose: the count may be stored above the maximum (read back as the maximum), and a
// clock set backwards adds nothing until it catches up. It never goes below 0: a fail at 0 leaves
// 0, and a negative count in the store reads as 0.
#include <cstdint>

#include "channels/EnergyManagerChannels.h"
#include "core/Subscriptions.h"
#include "engine/scene/Component.h"

class EnergyManager : public engine::Component, public EnergyManagerChannels {
 public:
  std::int32_t maxAmountOfEnergy = kMaxAmountOfEnergy;
  std::int32_t timeToRefillOneEnergyInSeconds = kTimeToRefillOneEnergyInSeconds;
  float nextCalculation = 0;               // game-clock time of the next refill check
  std::int64_t _LastEnergyEarnedTime = -1;  // -1: not read yet
  std::int32_t _EnergyCount = -1;           // below 0: not read yet

  // Whole seconds from 1970-01-01 00:00 UTC to now on the runtime's real clock.
  std::int64_t UnixTimeStamp() const;
  // The count, limited to the maximum when read from the store.
  std::int32_t EnergyCount();
  // Writes `value` as given (not limited), caches it limited, and raises OnEnergyAmountUpdated
  // when the cached count changed.
  void EnergyCount(std::int32_t value);

  // Channel listeners.
  void OnStageFailForEnergySystem(bool canContinue, int stageCount);
  void OnLevelRestarted();
  void OnWatchedAdForRefillEnergy();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // Fixed by the game, not by the scene: construction and creation (Awake) both set them.
  static constexpr std::int32_t kMaxAmountOfEnergy = 4;
  static constexpr std::int32_t kTimeToRefillOneEnergyInSeconds = 300;

  std::int64_t LastEnergyEarnedTime();
  void LastEnergyEarnedTime(std::int64_t value);
  void AddEnergy(std::int64_t units);
  void CheckRefill();
  core::Subscriptions subscriptions_{*this};
};
