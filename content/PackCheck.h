#pragma once
// What the game relies on in a level pack without its reader checking it, checked over a pack that
// ContentBundle::Read accepted: every level the table gives the pack is in it as a level, each
// stage has the timelines the stage flow plays and those it waits on end with exactly one end
// signal, no level has more stages than the stage marks, and every picture names a sprite of the
// pack. The content tool (`tobin-pack validate`) and the game's download both run it, so a pack the
// tool refuses is never kept in the download cache or played: a missing level or timeline would
// leave the player on a screen with nothing to tap.
//
// It reads the bundle only; a faster or different reader of the bytes leaves it as it is.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "engine/assets/Template.h"

struct LevelSO;

// One fault, in the parts of a content fault line (`<file>: <asset>: <field>: <what>`).
struct PackCheckFault {
  std::string file;
  std::string asset;  // "-" when the fault is in no one asset
  std::string field;  // "-" when it is in no one field
  std::string what;

  std::string Line() const { return file + ": " + asset + ": " + field + ": " + what; }
};

struct PackCheck {
  struct Options {
    int stageMarks = 5;  // most stages a level may have
    // Level 1 needs three stages, since the rating prompt opens at its third. A balance rule of the
    // story, not a fault the game trips on, so only the content tool asks for it.
    bool ratingPromptStages = false;
  };

  // Checks the levels `levels` (the table's list for this pack) and the pack's pictures. `file`
  // names the pack in the faults. `levelRead`, when given, receives each listed level read.
  static std::vector<PackCheckFault> Check(
      const engine::ContentBundle& bundle, const std::vector<int>& levels, const std::string& file, const Options& options,
      const std::function<void(int, const std::shared_ptr<const LevelSO>&)>& levelRead = nullptr);

  // The parts of Check, for a caller that puts faults of its own between them.
  static void CheckListedLevels(const engine::ContentBundle& bundle, const std::vector<int>& levels, const std::string& file,
                                const Options& options, std::vector<PackCheckFault>& faults,
                                const std::function<void(int, const std::shared_ptr<const LevelSO>&)>& levelRead);
  static void CheckImages(const engine::ContentBundle& bundle, const std::string& file, std::vector<PackCheckFault>& faults);
  static void CheckLevel(const LevelSO& level, const std::string& file, const Options& options, std::vector<PackCheckFault>& faults);

  // Empty when the template's timeline ends with the end signal on an object that has a
  // TimelineEventHandler; otherwise what is wrong.
  static std::string EndSignalFault(const engine::ObjectTemplate& t);
};
