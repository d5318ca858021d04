#pragma once
// Writing a whole file so that a reader only ever finds the old contents or the new ones: the bytes
// go to a temporary file in the target's folder, are synced, then renamed over the target, and the
// folder is synced so the rename itself survives a power cut. Every file the app replaces whole (the
// notification schedule, the event queue, the preferences' side file, a downloaded pack) is written
// here, so all of them keep the same promise.
//
// The temporary file is by default "<target>.tmp-XXXXXX" (unique, so two writers never share one),
// which RemoveLeftovers sweeps after a killed write; a caller with a sweep of its own names it
// (Options::tempName), or takes one fixed name that the next write simply replaces. A failed write
// removes its temporary file and leaves the target as it was. Nothing throws: the result says what
// failed, with the system's reason. Any thread; two writers of one target must not overlap.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct AtomicFile {
  struct Options {
    // The temporary file's name in the target's folder: with `uniqueTemp` the part before six
    // characters that make it unique (default "<target's name>.tmp-"), else the whole name
    // (default "<target's name>.tmp"), created afresh or truncated.
    std::string tempName;
    bool uniqueTemp = true;
    // Creates the target's missing parent folders first.
    bool createFolders = true;
    // Test hook: runs after the temporary file is synced and closed, just before the rename.
    std::function<void()> beforeRename;
  };

  // Returns "" on success, else what failed (with the system's reason).
  static std::string Write(const std::filesystem::path& target, std::string_view bytes);
  static std::string Write(const std::filesystem::path& target, std::string_view bytes, const Options& options);
  // Removes the temporary files that killed writes of `target` with the default unique name left behind.
  static void RemoveLeftovers(const std::filesystem::path& target);
};

}  // namespace engine
