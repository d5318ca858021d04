#pragma once
// PrefsSideFile: the changes a preferences file could not take before the app quit, kept next to
// it as `<file>.unsaved` in the text format of docs/prefs-side-file.md. Write replaces the side
// file atomically (temporary file, fsync, rename, fsync of the folder), so a reader finds the old
// file or the new one, never a mix. Read checks the whole file and applies nothing from a file
// it refuses. Both report faults as text and never throw.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/PrefsStore.h"

namespace engine {

struct PrefsChanges {
  bool clearAll = false;  // every key was deleted before the changes below
  std::map<std::string, std::optional<PrefValue>> keys;  // a value set, or nullopt: deleted
  bool operator==(const PrefsChanges&) const = default;
};

class PrefsSideFile {
 public:
  static constexpr int kFormatVersion = 1;

  static std::filesystem::path PathFor(const std::filesystem::path& prefsFile);

  static std::string Encode(const PrefsChanges& changes);
  // nullopt, with `error` saying what is wrong and on which line, when the text is refused.
  static std::optional<PrefsChanges> Decode(std::string_view text, std::string& error);

  // Empty on success, else the fault.
  static std::string Write(const std::filesystem::path& file, const PrefsChanges& changes);
  static std::optional<PrefsChanges> Read(const std::filesystem::path& file, std::string& error);
};

}  // namespace engine
