#pragma once
// EventQueue: the collector endpoint's events on their way out, and the queue file "tn_an_dl" in
// the data folder that keeps them across restarts and kills (layout: docs/event-queue.md).
//
// An event is the JSON text of one event object, kept unchanged from its creation to the wire.
// Events wait in order; a send takes a batch from the head (at most kMaxBatchEvents events and
// kMaxBatchBytes of body, at least one event) and keeps it apart until its answer says what
// becomes of it: delivered (gone), returned to the back (a failure the sender retries, after the
// events that arrived meanwhile), returned to the front (a refusal that the sender answers with a
// smaller batch), or discarded (a single event the collector refuses for good).
//
// The file is a journal: every change is one short line appended at once, before the call that
// made it returns ("+" and the event's text for a queued event, ">N" for a batch taken, "=", "<",
// "^" for what became of it). So an event is in the file (written, not yet synced) by the time the
// call that logged it returns, and a SIGKILL loses none; the cost of a change does not depend on
// how many events wait. When the journal holds more than twice the queue's own bytes (plus
// kCompactSlackBytes) it is rewritten whole from memory, atomically (temporary file, fsync,
// rename), as it is on load when it needs it; that keeps the bytes written per event bounded.
//
// Durability: the file always holds the waiting events and the batch in flight, so an event leaves
// it only once the collector has accepted it. A kill while a batch is in flight leaves that batch
// in the file; the next start sends it again behind the waiting events, and if the collector had
// accepted it already, that one batch arrives twice (each event keeps its "eventUUID", so the
// duplicates are recognisable). Sync (the app's pause and quit) also flushes the file to the disk.
//
// Bounds: at most kMaxEvents events in all, on load as well; a new event beyond that drops the
// oldest waiting one, with one ERROR line when dropping begins (not one per event) until the queue
// is below the bound again.
//
// Faults: a missing file is an empty queue (a DEBUG line). A line that cannot be read costs only
// itself: it is skipped, and one ERROR line says how many were. The file a previous version wrote
// (one JSON object, version 1) is read once, its unreadable elements skipped the same way, and
// rewritten in this layout. A file that is neither is moved aside ("tn_an_dl.unreadable-<seconds>")
// with an ERROR line and the queue starts empty. A failed write keeps the queue in memory, says so
// once (FATAL), stops appending and rewrites the file whole at the next Save. Main thread only; the
// endpoint guards the queue with its lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandem {

class EventQueue {
 public:
  static constexpr const char* kFileName = "tn_an_dl";
  // The first line of the file; a file that starts with "{" is the version-1 layout.
  static constexpr const char* kHeader = "tandem-event-queue 2";
  static constexpr int kVersion = 2;
  static constexpr int kPreviousVersion = 1;
  static constexpr std::size_t kMaxEvents = 10000;
  static constexpr std::size_t kMaxBatchEvents = 500;
  static constexpr std::size_t kMaxBatchBytes = 1 << 20;
  static constexpr std::uintmax_t kCompactSlackBytes = 64 * 1024;

  EventQueue() = default;
  EventQueue(EventQueue&&) = default;
  EventQueue& operator=(EventQueue&&) = default;

  // Reads `file` (and remembers it: every later change is appended to it); the queue holds what
  // the file held, all waiting.
  void Load(const std::filesystem::path& file);
  // Rewrites the file whole when a write failed since (cheap otherwise: every frame may call it).
  void Save();
  // Save, then flush the file's data to the disk.
  void Sync();

  void Enqueue(std::string event);
  // Moves a batch from the head into flight: at most `maxEvents` (and the bounds above). None
  // when a batch is in flight already or nothing waits.
  const std::vector<std::string>& TakeBatch(std::size_t maxEvents);
  // {"eventList":[…]} with the batch's texts inserted unchanged.
  std::string BatchBody() const;
  void Delivered();
  void ReturnToBack();
  void ReturnToFront();
  void DiscardBatch();
  // Forgets every waiting event (the batch in flight keeps its course); the file is rewritten.
  void DropWaiting();

  std::size_t Waiting() const { return waiting_.size(); }
  const std::vector<std::string>& InFlight() const { return sending_; }
  std::size_t Size() const { return waiting_.size() + sending_.size(); }
  // Waiting events then the batch in flight: the order a start reads them back in.
  std::vector<std::string> Events() const;
  const std::filesystem::path& file() const { return file_; }
  // Bytes handed to the file system since Load (appends and rewrites).
  std::uintmax_t bytesWritten() const { return bytesWritten_; }

  // What a queue file's bytes hold, read without touching any file: the events in the order a
  // start would queue them (waiting, then the batch that was in flight), how many of them were in
  // flight, and how many lines or elements were skipped. Nothing when the bytes are no queue file
  // (`why` says what is wrong).
  struct Contents {
    std::vector<std::string> events;
    std::size_t sending = 0;
    std::size_t skipped = 0;
    int version = kVersion;
  };
  static std::optional<Contents> Parse(std::string_view bytes, const std::string& origin, std::string* why = nullptr);

 private:
  // The state after reading `bytes`, kept in this queue (which must have no file yet).
  bool Replay(std::string_view bytes, const std::string& origin, std::string* why);
  bool ReplayJournal(std::string_view bytes);
  bool ReplayVersion1(std::string_view bytes, const std::string& origin, std::string* why);
  void MoveAside(const std::string& why);

  // The in-memory changes, shared by the live calls and the replay of a file.
  void Push(std::string event);
  void Take(std::size_t count);
  void Forget();

  // One journal line, appended at once; or the whole file rewritten when appending is off.
  void Append(std::string_view line);
  bool Rewrite();
  void NoteWriteFault(const std::string& fault);
  void CompactIfLarge();

  std::filesystem::path file_;
  std::deque<std::string> waiting_;
  std::vector<std::string> sending_;
  std::uintmax_t liveBytes_ = 0;     // the journal lines the queue's events take
  std::uintmax_t journalBytes_ = 0;  // the file's size as this queue wrote it
  std::uintmax_t bytesWritten_ = 0;
  std::size_t skipped_ = 0;     // lines or elements a replay could not use
  std::size_t dropped_ = 0;     // events a replay dropped to keep the bound
  bool needsRewrite_ = false;   // a write failed: the file no longer follows the queue
  bool writeFailing_ = false;   // the fault has been said
  bool dropping_ = false;
};

}  // namespace Tandem
