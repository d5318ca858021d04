#pragma once
// SessionRecording: `tobin play --record FILE` over a session — the recorder (SessionRecorder)
// opened with the replay's options, and what the session tells it: the frames run, each tap by
// the handle a tap by name reaches the same widget with (or a comment where none does), each move
// of the real clock, each advert policy, notes. Without --record every call does nothing. Main
// thread only.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "window/PlayOptions.h"
#include "window/SessionRecorder.h"

namespace engine {
class GameObject;
class Selectable;
class World;
}  // namespace engine

namespace app::window {

class SessionRecording {
 public:
  // Opens the recording asked for by `options`, of a session on `dataDir` (fresh: empty or not
  // there when the session began); throws std::runtime_error when the file cannot be written.
  void Start(const PlayOptions& options, const std::filesystem::path& dataDir, bool freshDataDir);
  bool on() const { return recorder_ != nullptr; }

  void Frames(std::int64_t count);
  void Clock(double seconds);
  void Ad(const std::string& policy);
  void Note(const std::string& text);
  // A tap by name that clicked.
  void Tap(const std::string& handle);

  // Before a click at a point: the handle a tap by name reaches `receiver` (on `object`) with now,
  // empty when none does (or nothing is recorded). Named before the click, which may change the scene.
  std::string HandleFor(engine::World& world, const engine::GameObject& object, const engine::Selectable& receiver) const;
  // After that click clicked: a tap by `handle`, or a comment that the replay misses it.
  void Clicked(const std::string& handle, const engine::GameObject& object);

  // Writes what is pending and says on `err` how many taps cannot be replayed, if any.
  void Finish(std::ostream& err);

 private:
  std::unique_ptr<SessionRecorder> recorder_;
};

}  // namespace app::window
