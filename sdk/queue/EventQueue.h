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
// Durability: the file always holds the waiting events followed by the batch in flight, so an
// event leaves it only once the collector has accepted it. A kill while a batch is in flight
// leaves that batch in the file; the next start sends it again, and if the collector had accepted
// it already, that one batch arrives twice (each event keeps its "eventUUID", so the duplicates
// are recognisable). The file is replaced whole and atomically (temporary file, fsync, rename), so
// a kill while writing leaves the old contents or the new, never a torn file. Save writes only
// when something changed since the last save.
//
// Bounds: at most kMaxEvents events in all; a new event beyond that drops the oldest waiting one,
// with one ERROR line when dropping begins (not one per event) until the queue is below the bound
// again.
//
// Faults: a missing file is an empty queue (a DEBUG line); a file that cannot be read or does not
// hold a queue is moved aside ("tn_an_dl.unreadable-<seconds>") with an ERROR line and the queue
// starts empty; a failed save keeps the queue in memory, says so once (FATAL) and is tried again
// at the next save. Main thread only; the endpoint guards the queue with its lock.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace Tandem {

class EventQueue {
 public:
  static constexpr const char* kFileName = "tn_an_dl";
  static constexpr int kVersion = 1;
  static constexpr std::size_t kMaxEvents = 10000;
  static constexpr std::size_t kMaxBatchEvents = 500;
  static constexpr std::size_t kMaxBatchBytes = 1 << 20;

  // Reads `file` (and remembers it for Save); the queue holds what the file held, all waiting.
  void Load(const std::filesystem::path& file);
  // Writes the file when the queue changed since the last save (or the last one failed).
  void Save();
  bool Changed() const { return changed_; }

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

  std::size_t Waiting() const { return waiting_.size(); }
  const std::vector<std::string>& InFlight() const { return sending_; }
  std::size_t Size() const { return waiting_.size() + sending_.size(); }
  // Waiting events then the batch in flight: the order the file keeps.
  std::vector<std::string> Events() const;
  const std::filesystem::path& file() const { return file_; }

  // The file's bytes for a queue of `events` whose last `sending` were in flight.
  static std::string Serialize(const std::vector<std::string>& events, std::size_t sending);

 private:
  void MoveAside(const std::string& why);

  std::filesystem::path file_;
  std::deque<std::string> waiting_;
  std::vector<std::string> sending_;
  bool changed_ = false;
  bool saveFailing_ = false;
  bool dropping_ = false;
};

}  // namespace Tandem
