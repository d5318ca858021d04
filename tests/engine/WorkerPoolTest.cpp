// The workers that spread a read over several threads: every index runs once, faults come back in
// index order, and a caller finishes even when no worker is free to help.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/base/WorkerPool.h"

using engine::WorkerPool;

TEST(WorkerPoolTest, ForEachRunsEveryIndexOnceOnSeveralThreads) {
  for (std::size_t threads : {0, 1, 3}) {
    WorkerPool pool(threads);
    constexpr std::size_t kCount = 2000;
    std::vector<std::atomic<int>> runs(kCount);
    std::mutex m;
    std::set<std::thread::id> ran;
    pool.ForEach(kCount, [&](std::size_t i) {
      runs[i].fetch_add(1);
      std::lock_guard lock(m);
      ran.insert(std::this_thread::get_id());
    });
    for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(runs[i].load(), 1) << "index " << i << " with " << threads << " workers";
    EXPECT_LE(ran.size(), threads + 1);
  }
}

TEST(WorkerPoolTest, ForEachRethrowsTheLowestFaultAfterEveryIndexRan) {
  WorkerPool pool(3);
  std::atomic<int> ran{0};
  try {
    pool.ForEach(100, [&](std::size_t i) {
      ++ran;
      if (i == 71 || i == 13 || i == 40) throw std::runtime_error("fault at " + std::to_string(i));
    });
    FAIL() << "the faults were lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "fault at 13");
  }
  EXPECT_EQ(ran.load(), 100);
}

// The one worker is taken by the task that spreads the range, so the range's own helper cannot
// start until the range is done: the caller must do it all, not wait for a thread that never comes.
TEST(WorkerPoolTest, ForEachInsideABusyPoolFinishesOnTheCaller) {
  WorkerPool pool(1);
  std::atomic<int> ran{0};
  auto outer = pool.Run([&] {
    pool.ForEach(50, [&](std::size_t) { ++ran; });
    return ran.load();
  });
  ASSERT_EQ(outer.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the nested range never finished";
  EXPECT_EQ(outer.get(), 50);
}

TEST(WorkerPoolTest, RunGivesTheResultOrTheFaultAndTheEndLetsQueuedWorkFinish) {
  std::atomic<int> finished{0};
  std::future<int> answer, fault;
  {
    WorkerPool pool(1);
    answer = pool.Run([] { return 42; });
    fault = pool.Run([]() -> int { throw std::invalid_argument("no"); });
    for (int i = 0; i < 30; ++i)
      pool.Run([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++finished;
      });
  }
  EXPECT_EQ(finished.load(), 30) << "queued work was dropped at the end";
  EXPECT_EQ(answer.get(), 42);
  EXPECT_THROW(fault.get(), std::invalid_argument);
}
