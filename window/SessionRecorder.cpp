/*
 * Turns session events into script lines. Frames are only counted as they run; each event first
 * writes the pending count, then its own line, which keeps the script in the order things
 * happened. Once the stream has failed, further lines are dropped silently.
 */
#include "window/SessionRecorder.h"

#include "app/OptionParser.h"

namespace app::window {

namespace {

// A comment stays one line whatever it quotes.
std::string OneLine(std::string text) {
  // A line break inside quoted text would leave the rest outside the comment, to be read as a
  // command.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

SessionRecorder::SessionRecorder(const std::filesystem::path& file, const RecordingHeader& header)
    : file_(file), out_(file, std::ios::out | std::ios::trunc) {
  if (!out_) return;
  Line("# tobin play recording: a script of the headless driver (docs/recording.md)");
  if (header.freshDataDir) {
    Line("# recorded on a fresh data folder; replay it on a fresh one:");
  } else {
    Line(OneLine("# recorded on the data folder " + header.dataDir.string() + ", which held an earlier run:"));
    Line("# replay it on a copy of that folder as it was when the session began");
  }
  std::string replay = "#   tobin headless --data-dir DIR";
  if (!header.replayOptions.empty()) replay += " " + header.replayOptions;
  Line(OneLine(replay + " --script " + file.filename().string()));
}

void SessionRecorder::Line(const std::string& text) {
  if (!out_) return;
  out_ << text << '\n';
  out_.flush();
}

void SessionRecorder::FlushFrames() {
  // Counts of 3 and 2 followed by a tap give one "frames 5" line; a second event straight after
  // adds no "frames 0".
  if (pending_ <= 0) return;
  Line("frames " + std::to_string(pending_));
  frames_ += pending_;
  pending_ = 0;
}

void SessionRecorder::Tap(const std::string& handle) {
  FlushFrames();
  Line("tap " + handle);
}

void SessionRecorder::Clock(double seconds) {
  FlushFrames();
  Line("clock " + OptionParser::Format(seconds));
}

void SessionRecorder::Ad(const std::string& policy) {
  FlushFrames();
  Line("ad " + policy);
}

void SessionRecorder::Note(const std::string& text) {
  FlushFrames();
  Line(OneLine("# " + text));
}

// Flushing comes first because pending frames join the total only there, and the closing line
// quotes that total.
void SessionRecorder::Finish() {
  FlushFrames();
  Line("# end of the session (frame " + std::to_string(frames_) + ")");
}

}  // namespace app::window
