#include "engine/base/WorkerPool.h"

#include <algorithm>
#include <atomic>

namespace engine {

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, kMaxShared + 1) - 1);
  return pool;
}

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::Queue(std::function<void()> job) {
  if (threads_.empty()) {
    job();  // a pool of no threads runs its work where it is given
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to run
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

namespace {

// One ForEach's range, shared with the helpers it queued: a helper that starts after the range is
// used up finds nothing to do and returns, even once ForEach itself has returned.
struct Range {
  Range(std::size_t count, const std::function<void(std::size_t)>& task) : count(count), task(task), faults(count) {}
  const std::size_t count;
  const std::function<void(std::size_t)> task;
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> faults;  // each index writes only its own
  std::mutex mutex;
  std::condition_variable allDone;
  std::size_t done = 0;

  void WorkThrough() {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        task(i);
      } catch (...) {
        faults[i] = std::current_exception();
      }
      std::lock_guard lock(mutex);
      if (++done == count) allDone.notify_all();
    }
  }
};

}  // namespace

void WorkerPool::ForEach(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  auto range = std::make_shared<Range>(count, task);
  for (std::size_t i = 0, helpers = std::min(count - 1, threads_.size()); i < helpers; ++i)
    Queue([range] { range->WorkThrough(); });
  range->WorkThrough();
  {
    std::unique_lock lock(range->mutex);
    range->allDone.wait(lock, [&] { return range->done == range->count; });
  }
  for (const auto& fault : range->faults)
    if (fault) std::rethrow_exception(fault);
}

}  // namespace engine
