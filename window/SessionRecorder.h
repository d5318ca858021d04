#pragma once
// SessionRecorder: writes a window session as a script of the headless driver (docs/recording.md),
// so `tobin headless --script FILE` replays it to the same trace: the frames run between events as
// `frames N`, each tap that clicked a button as `tap NAME` (a handle a tap by name reaches the same
// button with), each move of the real clock as `clock S` and each change of the advert policy as
// `ad POLICY`, in the order they happened between frames. The file is written as the session goes
// and flushed after every line, so a session that ends badly still leaves its script.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace app::window {

struct RecordingHeader {
  std::filesystem::path dataDir;
  bool freshDataDir = true;
  std::string replayOptions;  // the driver options the replay needs besides --script ("--step 0.02")
};

class SessionRecorder {
 public:
  // Opens (replaces) the file; check ok().
  SessionRecorder(const std::filesystem::path& file, const RecordingHeader& header);

  bool ok() const { return static_cast<bool>(out_); }
  const std::filesystem::path& file() const { return file_; }

  // Frames that ran since the last line; written before the next one.
  void Frames(std::int64_t count) { pending_ += count; }
  void Tap(const std::string& handle);
  void Clock(double seconds);
  void Ad(const std::string& policy);
  // A comment line (something that happened which the driver cannot replay, or a note for the reader).
  void Note(const std::string& text);
  // Writes the frames still pending; the script then ends where the session did.
  void Finish();

  // Taps that could not be written as a tap by name (they are in the file as comments).
  int unreplayable() const { return unreplayable_; }
  void CountUnreplayable() { ++unreplayable_; }
  std::int64_t framesWritten() const { return frames_; }

 private:
  void FlushFrames();
  void Line(const std::string& text);

  std::filesystem::path file_;
  std::ofstream out_;
  std::int64_t pending_ = 0;
  std::int64_t frames_ = 0;
  int unreplayable_ = 0;
};

}  // namespace app::window
