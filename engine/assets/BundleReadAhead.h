#pragma once
// Reading a content bundle ahead of the code that will ask for it: the app starts reading the pack
// of its first level on a worker thread while the rest of it comes up, and the download routine,
// once it holds that pack's bytes, takes the bundle instead of reading them again. A read ahead is
// only a guess: bytes that differ (another pack, a newer cached copy) or a read that failed give
// nothing, and the caller reads the bytes itself, so a fault is met, and reported, as without it.
//
// One read ahead at a time, taken at most once. The worker runs ContentBundle::Read, so every kind
// and component type the bundle uses must be registered before Start and stay so until the read
// is taken or dropped; Drop waits for a read that runs. The class-wide state is reset (dropped)
// with the process's other statics. Start, Take and Drop are for the thread that runs the app.
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/assets/ContentBundle.h"

namespace engine {

class BundleReadAhead {
 public:
  // Reads `file` on a worker thread; a read ahead not yet taken is dropped first.
  static void Start(const std::filesystem::path& file);
  // The bundle read ahead from exactly these bytes (waiting for its read if it still runs); null
  // when there is none, it failed or it read other bytes. Either way the read ahead is gone after.
  static std::shared_ptr<ContentBundle> Take(std::string_view bytes);
  // Whether the read ahead read exactly these bytes into a bundle (waiting for its read if it still
  // runs), so that a read of them would succeed; the read ahead stays, to be taken. A check of a
  // cached copy asks this before reading the copy again itself.
  static bool HasRead(std::string_view bytes);
  // Waits for a read that runs and forgets it.
  static void Drop();
  // Whether a read ahead waits to be taken (for tests).
  static bool Pending();
};

}  // namespace engine
