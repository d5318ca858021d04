/*
 * Holds at most one shared future, filled by a pool worker that loads a file and parses it into a
 * bundle. Take and HasRead block on that future and compare the caller's bytes with those the
 * worker read. Take and Drop then empty the slot, while HasRead leaves it filled.
 */
#include "engine/assets/BundleReadAhead.h"

#include <future>
#include <optional>
#include <string>

#include "engine/base/StaticState.h"
#include "engine/base/WorkerPool.h"
#include "engine/base/FileBytes.h"

namespace engine {

namespace {

struct ReadAhead {
  std::string bytes;  // what the bundle was read from
  std::shared_ptr<ContentBundle> bundle;  // null when the file could not be read or the read refused it
};

std::optional<std::shared_future<ReadAhead>>& Running() {
  static std::optional<std::shared_future<ReadAhead>> running;
  return running;
}

ReadAhead ReadFile(const std::filesystem::path& file) {
  ReadAhead out;
  std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes) return out;
  out.bytes = std::move(*bytes);
  try {
    out.bundle = ContentBundle::Read(out.bytes, file.string());
  } catch (const std::exception&) {
    out.bundle = nullptr;  // the caller's own read says what is wrong
  }
  return out;
}

const bool kStaticsRegistered = StaticState::Register("BundleReadAhead", &BundleReadAhead::Drop);

}  // namespace

void BundleReadAhead::Start(const std::filesystem::path& file) {
  Drop();
  // The path is captured by value because the task can outlive the caller's argument. A shared
  // future allows get() more than once, so HasRead can precede Take.
  Running() = WorkerPool::Shared().Run([file] { return ReadFile(file); }).share();
}

std::shared_ptr<ContentBundle> BundleReadAhead::Take(std::string_view bytes) {
  if (!Running()) return nullptr;
  const ReadAhead& read = Running()->get();
  // Copied before the reset, since `read` refers into state the future may free.
  std::shared_ptr<ContentBundle> bundle = read.bundle && read.bytes == bytes ? read.bundle : nullptr;
  Running().reset();
  return bundle;
}

bool BundleReadAhead::HasRead(std::string_view bytes) {
  if (!Running()) return false;
  const ReadAhead& read = Running()->get();
  return read.bundle && read.bytes == bytes;
}

void BundleReadAhead::Drop() {
  if (!Running()) return;
  Running()->wait();
  Running().reset();
}

bool BundleReadAhead::Pending() { return Running().has_value(); }

}  // namespace engine
