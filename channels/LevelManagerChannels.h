#pragma once
// The channels LevelManager raises (level progression). LevelManager takes them in, so they read
// LevelManager::On… wherever LevelManager is known; a listener includes this header alone and reads
// them as LevelManagerChannels::On….
#include <memory>
#include <type_traits>

#include "engine/base/Channel.h"

// The level content asset (content/LevelSO.h): a listener of the level selection holds it without
// reading it.
struct LevelSO;
using LevelSORef = std::shared_ptr<const LevelSO>;

// Traces show a level as its asset name (written in core/LevelManager.cpp, which knows the asset).
void ToTraceValue(engine::TraceWriter& out, const LevelSORef& level);
inline const char* TraceKind(std::type_identity<LevelSORef>) { return "level"; }

struct LevelManagerChannels {
  static inline engine::Channel<LevelSORef, int, bool> OnLevelSelected{"LevelManager.OnLevelSelected"};
};
