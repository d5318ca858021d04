#pragma once
// WorkerPool: a few threads, started once and early, that run the work a caller spreads out (a
// level pack read on several threads, the first pack read ahead while the game comes up).
//
// Why threads kept waiting rather than started when needed: a thread created while its parent is
// busy can wait milliseconds before it first runs (the kernel places it beside its parent until the
// next load balancing), which during the start was a twentieth of the whole start, once per thread;
// a thread that is already waiting is woken in tens of microseconds. Shared() makes the process's
// pool on first use, so calling it at the very start has the threads waiting before anything is busy.
//
// Run queues one task and gives its future. ForEach spreads an index range over the calling thread
// and whichever workers are free: the caller works through the range too, so it finishes even when
// every worker is busy (also when the caller is itself a worker), and nothing waits on a task that
// no thread will ever take. The pool's destructor lets queued tasks finish, then joins its threads.
// Tasks must not throw out of Run's packaged task unnoticed: exceptions travel in the future, and
// ForEach rethrows the exception of the lowest index that threw, after every index has run.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
 public:
  // The process's pool: as many workers as the machine has processors beyond one, at most kMaxShared.
  static WorkerPool& Shared();
  static constexpr std::size_t kMaxShared = 4;

  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::size_t size() const { return threads_.size(); }

  template <class F>
  auto Run(F task) -> std::future<decltype(task())> {
    auto job = std::make_shared<std::packaged_task<decltype(task())()>>(std::move(task));
    auto result = job->get_future();
    Queue([job] { (*job)(); });
    return result;
  }

  // task(i) for every i in [0, count), on this thread and free workers; returns when all have run.
  void ForEach(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void Queue(std::function<void()> job);
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace engine
