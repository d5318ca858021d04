#pragma once
// Writing a whole file so that a reader only ever finds the old contents or the new ones: the bytes
// go to a temporary file in the same folder, are synced, then renamed over the target, and the
// folder is synced so the rename itself survives a power cut. A killed write leaves at most a
// temporary file named "<target>.tmp-XXXXXX", which RemoveLeftovers sweeps.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct AtomicFile {
  // Creates missing parent folders. Returns "" on success, else what failed (with the system's reason).
  static std::string Write(const std::filesystem::path& target, std::string_view bytes);
  // Removes the temporary files that killed writes of `target` left behind.
  static void RemoveLeftovers(const std::filesystem::path& target);
};

}  // namespace engine
