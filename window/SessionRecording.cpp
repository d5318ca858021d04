/*
 * Passes what happens in a played session on to the recorder, if one was opened. Start creates the
 * recorder and gives it a header holding the options a replay needs; until then the other calls
 * return at once. A click at a point takes two calls: HandleFor before it, to find a name that
 * reaches the same widget, and Clicked after it, with that result. Finish comes last and reports
 * the taps no name could reach.
 */
#include "window/SessionRecording.h"

#include <ostream>
#include <stdexcept>

#include "engine/render/Input.h"
#include "engine/render/SceneView.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"

namespace app::window {

void SessionRecording::Start(const PlayOptions& options, const std::filesystem::path& dataDir, bool freshDataDir) {
  if (!options.record) return;
  RecordingHeader header{dataDir, freshDataDir, ""};
  // Joins options with single spaces: a step text of 0.02 and a seed of 7 give "--step 0.02 --seed
  // 7".
  auto add = [&header](const std::string& option) { header.replayOptions += (header.replayOptions.empty() ? "" : " ") + option; };
  if (!options.stepText.empty()) add("--step " + options.stepText);
  // The seed must be set by now, since it is read unchecked; 1 is left out of the header.
  if (*options.seed != 1) add("--seed " + std::to_string(*options.seed));
  if (options.deviceFile) add("--device " + options.deviceFile->string());
  if (options.packServer) add("--pack-server " + *options.packServer);
  recorder_ = std::make_unique<SessionRecorder>(*options.record, header);
  if (!recorder_->ok()) throw std::runtime_error("--record: cannot write '" + options.record->string() + "'");
}

void SessionRecording::Frames(std::int64_t count) {
  if (recorder_ && count > 0) recorder_->Frames(count);
}

void SessionRecording::Clock(double seconds) {
  if (recorder_) recorder_->Clock(seconds);
}

void SessionRecording::Ad(const std::string& policy) {
  if (recorder_) recorder_->Ad(policy);
}

void SessionRecording::Note(const std::string& text) {
  if (recorder_) recorder_->Note(text);
}

void SessionRecording::Tap(const std::string& handle) {
  if (recorder_) recorder_->Tap(handle);
}

// The bare name when no other active object bears it, else the path; empty when neither reaches it
// (covered where a tap by name aims).
std::string SessionRecording::HandleFor(engine::World& world, const engine::GameObject& object, const engine::Selectable& receiver) const {
  if (!recorder_) return "";
  std::string handle;
  // Comparing the result with this object rejects a name or path that leads to another one.
  if (world.FindUnique(object.name()) == &object) handle = object.name();
  else if (world.FindUnique(object.Path()) == &object) handle = object.Path();
  if (handle.empty()) return handle;
  engine::Vec2 aim = object.ScreenRect().Center();
  for (const engine::DrawItem& item : engine::SceneView(world).Build().items)
    if (item.object == &object) {
      // The first draw item of the object replaces the centre of its rectangle as the aim.
      aim = item.DrawnCenter();
      break;
    }
  const engine::TapResult there = engine::Input::Reach(world, aim);
  // An overlapping widget would take the tap instead, so the receiver must be the very one
  // clicked.
  return there.error.empty() && there.receiver == &receiver ? handle : std::string();
}

void SessionRecording::Clicked(const std::string& handle, const engine::GameObject& object) {
  if (!recorder_) return;
  if (!handle.empty()) {
    recorder_->Tap(handle);
  } else {
    // Counted as well as noted, because Finish bases its warning on the count.
    recorder_->CountUnreplayable();
    recorder_->Note("a tap clicked " + object.Path() + " at a point no tap by name reaches; the replay misses it");
  }
}

void SessionRecording::Finish(std::ostream& err) {
  if (!recorder_) return;
  recorder_->Finish();
  if (recorder_->unreplayable() > 0)
    err << "tobin play: " << recorder_->unreplayable() << " tap(s) of the recording cannot be replayed by name; see its comments\n";
}

}  // namespace app::window
