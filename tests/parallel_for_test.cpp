// plat::ParallelFor and plat::ParallelCrew: every index once, on slots that
// are each one thread's, on fewer threads when the system gives no more,
// and an exception passed on to the caller; a crew's slot on the same
// thread from loop to loop; a loop inside a loop on its caller alone.
//
// This program has a pthread_create of its own in front of the C
// library's, which refuses threads when a test says so: the way the system
// says it has no thread to give.
#include "platform/parallel_for.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Threads that may still be made; negative: any number.
std::atomic<int> g_threadsLeft{-1};

class ThreadLimit {
 public:
  explicit ThreadLimit(int threads) { g_threadsLeft = threads; }
  ~ThreadLimit() { g_threadsLeft = -1; }
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;
};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  for (int left = g_threadsLeft.load(); left >= 0;) {
    if (left == 0) return EAGAIN;
    if (g_threadsLeft.compare_exchange_weak(left, left - 1)) break;
  }
  return next(thread, attr, start, arg);
}

namespace {

// What a loop did: how often each index ran, and on which slots.
struct Runs {
  explicit Runs(std::size_t count) : times(count) {}
  std::vector<std::atomic<int>> times;
  std::atomic<std::size_t> highestSlot{0};

  void Run(std::size_t slot, std::size_t index) {
    times[index].fetch_add(1);
    for (std::size_t seen = highestSlot.load(); slot > seen && !highestSlot.compare_exchange_weak(seen, slot);) {
    }
  }
  // Whether every index ran exactly once.
  bool EachOnce() const {
    for (const auto& t : times)
      if (t.load() != 1) return false;
    return true;
  }
};

// Holds the helpers' first index until the caller has taken one: on a busy
// machine the helpers could otherwise run the whole loop before the caller
// takes any, and slot 0 would never be seen. Ten seconds at most, so a
// caller that never comes fails the test instead of hanging it.
class CallerFirst {
 public:
  void Arrive(std::size_t slot) {
    if (slot == 0) {
      callerCame_ = true;
      return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!callerCame_ && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  }

 private:
  std::atomic<bool> callerCame_{false};
};

struct LoopCase {
  std::size_t count;
  std::size_t maxThreads;
};

TEST(ParallelForTest, RunsEveryIndexOnceOnSlotsBelowTheThreadsThatRan) {
  const LoopCase cases[] = {{0, 4}, {1, 1}, {1, 8}, {2, 0}, {3, 8}, {7, 3}, {1000, 1}, {1000, 4}, {1000, 64}};
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " indices on at most " + std::to_string(c.maxThreads) + " threads");
    Runs runs(c.count);
    const std::size_t ran =
        plat::ParallelFor(c.count, c.maxThreads, [&](std::size_t slot, std::size_t i) { runs.Run(slot, i); });
    EXPECT_TRUE(runs.EachOnce());
    if (c.count == 0) {
      EXPECT_EQ(ran, 0u);
      continue;
    }
    EXPECT_GE(ran, 1u);
    EXPECT_LE(ran, std::min(c.count, std::max<std::size_t>(c.maxThreads, 1)));
    EXPECT_LT(runs.highestSlot.load(), ran);
  }
}

TEST(ParallelForTest, ASlotIsOneThreadsForTheWholeCall) {
  std::mutex mutex;
  std::map<std::size_t, std::thread::id> threadOfSlot;  // guarded by mutex
  bool sameThread = true, sharedThread = false;          // guarded by mutex
  std::vector<std::atomic<bool>> busy(8);
  std::atomic<bool> overlapped{false};
  CallerFirst callerFirst;
  plat::ParallelFor(2000, busy.size(), [&](std::size_t slot, std::size_t) {
    callerFirst.Arrive(slot);
    if (busy[slot].exchange(true)) overlapped = true;
    {
      const std::lock_guard lock(mutex);
      const auto [it, added] = threadOfSlot.emplace(slot, std::this_thread::get_id());
      if (!added) sameThread = sameThread && it->second == std::this_thread::get_id();
      for (const auto& [other, id] : threadOfSlot)
        if (other != slot && id == std::this_thread::get_id()) sharedThread = true;
    }
    std::this_thread::yield();
    busy[slot] = false;
  });
  EXPECT_FALSE(overlapped) << "two threads worked on one slot at once";
  EXPECT_TRUE(sameThread) << "a slot moved from thread to thread";
  EXPECT_FALSE(sharedThread) << "a thread worked on two slots";
  ASSERT_TRUE(threadOfSlot.count(0));
  EXPECT_EQ(threadOfSlot[0], std::this_thread::get_id()) << "slot 0 is the caller's";
}

TEST(ParallelForTest, RunsOnAllItsThreadsAtOnce) {
  // Each index waits until every thread has one (or ten seconds): with as
  // many threads as indices, that comes only when they all run at once.
  constexpr std::size_t kThreads = 4;
  std::mutex mutex;
  std::condition_variable arrived;
  std::size_t waiting = 0;  // guarded by mutex
  std::atomic<bool> timedOut{false};
  const std::size_t ran = plat::ParallelFor(kThreads, kThreads, [&](std::size_t, std::size_t) {
    std::unique_lock lock(mutex);
    ++waiting;
    arrived.notify_all();
    if (!arrived.wait_for(lock, std::chrono::seconds(10), [&] { return waiting == kThreads; })) timedOut = true;
  });
  // A machine that gave fewer threads leaves the indices waiting in vain.
  if (ran == kThreads) {
    EXPECT_FALSE(timedOut);
  }
}

TEST(ParallelForTest, WorksOnFewerThreadsWhenNoMoreCanBeHad) {
  for (const int threadsToBeHad : {0, 1, 2}) {
    SCOPED_TRACE(std::to_string(threadsToBeHad) + " threads to be had");
    Runs runs(500);
    std::size_t ran = 0;
    {
      const ThreadLimit limit(threadsToBeHad);
      ran = plat::ParallelFor(500, 6, [&](std::size_t slot, std::size_t i) { runs.Run(slot, i); });
    }
    EXPECT_EQ(ran, static_cast<std::size_t>(threadsToBeHad) + 1);
    EXPECT_TRUE(runs.EachOnce());
    EXPECT_LT(runs.highestSlot.load(), ran);
  }
}

TEST(ParallelForTest, AnExceptionStopsTheLoopAndReachesTheCaller) {
  struct ThrowCase {
    const char* what;
    bool everySlot;  // else only index 10 throws
  };
  for (const ThrowCase& c : {ThrowCase{"index 10 throws", false}, ThrowCase{"every index throws", true}}) {
    SCOPED_TRACE(c.what);
    Runs runs(1000);
    try {
      plat::ParallelFor(1000, 4, [&](std::size_t slot, std::size_t i) {
        runs.Run(slot, i);
        if (c.everySlot || i == 10) throw std::runtime_error("index " + std::to_string(i));
        // Long enough that the others cannot finish the loop while the
        // exception is on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      ADD_FAILURE() << "no exception reached the caller";
    } catch (const std::runtime_error& e) {
      if (!c.everySlot) {
        EXPECT_STREQ(e.what(), "index 10");
      }
    }
    int ranTwice = 0, ran = 0;
    for (const auto& t : runs.times) {
      ran += t.load() > 0;
      ranTwice += t.load() > 1;
    }
    EXPECT_EQ(ranTwice, 0);
    EXPECT_LT(ran, 1000) << "the loop went on after the exception";
    if (!c.everySlot) {
      EXPECT_EQ(runs.times[10].load(), 1);
    }
  }
  // The next loop is whole.
  Runs after(100);
  plat::ParallelFor(100, 4, [&](std::size_t slot, std::size_t i) { after.Run(slot, i); });
  EXPECT_TRUE(after.EachOnce());
}

TEST(ParallelForTest, UsableCoresAreTheProcessorsTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(plat::UsableCores(), static_cast<std::size_t>(CPU_COUNT(&all)));
  // Pinned to one processor, as taskset pins a program.
  std::thread pinned([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(plat::UsableCores(), 1u);
  });
  pinned.join();
}

// A loop in a loop's body, of either kind: on the thread that calls it, and
// the cores it sees are 1.
TEST(ParallelForTest, ALoopInsideALoopRunsOnItsCallerAlone) {
  plat::ParallelCrew crew(4);
  std::atomic<int> inner{0}, wrongThread{0}, sawMoreCores{0};
  auto innerLoop = [&](auto&& loop) {
    const std::thread::id caller = std::this_thread::get_id();
    if (plat::UsableCores() != 1) ++sawMoreCores;
    const std::size_t ran = loop([&](std::size_t slot, std::size_t) {
      ++inner;
      if (slot != 0 || std::this_thread::get_id() != caller) ++wrongThread;
    });
    if (ran != 1) ++wrongThread;
  };
  auto nestedFor = [](auto&& fn) { return plat::ParallelFor(20, 8, fn); };
  plat::ParallelFor(8, 4, [&](std::size_t, std::size_t) { innerLoop(nestedFor); });
  crew.For(8, [&](std::size_t, std::size_t) { innerLoop(nestedFor); });
  plat::ParallelCrew innerCrew(8);
  plat::ParallelFor(1, 1, [&](std::size_t, std::size_t) {
    innerLoop([&](auto&& fn) { return innerCrew.For(20, fn); });
  });
  EXPECT_EQ(inner.load(), 17 * 20);
  EXPECT_EQ(wrongThread.load(), 0);
  EXPECT_EQ(sawMoreCores.load(), 0);
  EXPECT_EQ(innerCrew.Helpers(), 0u) << "a crew in a loop started threads";
  // Outside a loop again, the cores are the process's.
  EXPECT_GE(plat::UsableCores(), 1u);
  std::atomic<int> outside{0};
  plat::ParallelFor(4, 4, [&](std::size_t, std::size_t) { outside += plat::UsableCores() == 1; });
  EXPECT_EQ(outside.load(), 4);
}

TEST(ParallelCrewTest, RunsEveryIndexOnceOnSlotsBelowTheThreadsThatRan) {
  const LoopCase cases[] = {{0, 4}, {1, 1}, {1, 8}, {2, 0}, {3, 8}, {7, 3}, {1000, 1}, {1000, 4}, {1000, 64}};
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " indices on at most " + std::to_string(c.maxThreads) + " threads");
    plat::ParallelCrew crew(c.maxThreads);
    // Loops one after another, of fewer and more indices.
    for (std::size_t count : {c.count, c.count / 2, c.count}) {
      Runs runs(count);
      const std::size_t ran = crew.For(count, [&](std::size_t slot, std::size_t i) { runs.Run(slot, i); });
      EXPECT_TRUE(runs.EachOnce());
      if (count == 0) {
        EXPECT_EQ(ran, 0u);
        continue;
      }
      EXPECT_GE(ran, 1u);
      EXPECT_LE(ran, std::min(count, std::max<std::size_t>(c.maxThreads, 1)));
      EXPECT_LT(runs.highestSlot.load(), ran);
    }
  }
}

// The crew's point: slot k is the same thread in every loop, and no two
// slots share one; the caller is slot 0.
TEST(ParallelCrewTest, ASlotIsTheSameThreadInEveryLoop) {
  std::mutex mutex;
  std::map<std::size_t, std::thread::id> threadOfSlot;  // guarded by mutex
  bool sameThread = true, sharedThread = false;          // guarded by mutex
  plat::ParallelCrew crew(6);
  CallerFirst callerFirst;
  for (int loop = 0; loop < 50; ++loop) {
    crew.For(loop % 7 == 0 ? 2 : 60, [&](std::size_t slot, std::size_t) {
      callerFirst.Arrive(slot);
      const std::lock_guard lock(mutex);
      const auto [it, added] = threadOfSlot.emplace(slot, std::this_thread::get_id());
      if (!added) sameThread = sameThread && it->second == std::this_thread::get_id();
      for (const auto& [other, id] : threadOfSlot)
        if (other != slot && id == std::this_thread::get_id()) sharedThread = true;
    });
  }
  EXPECT_TRUE(sameThread) << "a slot moved from thread to thread";
  EXPECT_FALSE(sharedThread) << "a thread worked on two slots";
  ASSERT_TRUE(threadOfSlot.count(0));
  EXPECT_EQ(threadOfSlot[0], std::this_thread::get_id()) << "slot 0 is the caller's";
  EXPECT_LE(crew.Helpers(), 5u);
}

TEST(ParallelCrewTest, WorksWithTheThreadsItCouldHave) {
  for (const int threadsToBeHad : {0, 1, 2}) {
    SCOPED_TRACE(std::to_string(threadsToBeHad) + " threads to be had");
    plat::ParallelCrew crew(6);
    std::size_t ran = 0;
    {
      const ThreadLimit limit(threadsToBeHad);
      Runs runs(500);
      ran = crew.For(500, [&](std::size_t slot, std::size_t i) { runs.Run(slot, i); });
      EXPECT_TRUE(runs.EachOnce());
      EXPECT_LT(runs.highestSlot.load(), ran);
    }
    EXPECT_EQ(ran, static_cast<std::size_t>(threadsToBeHad) + 1);
    EXPECT_EQ(crew.Helpers(), static_cast<std::size_t>(threadsToBeHad));
    // Threads to be had again: the next loop starts the rest.
    Runs runs(500);
    EXPECT_EQ(crew.For(500, [&](std::size_t slot, std::size_t i) { runs.Run(slot, i); }), 6u);
    EXPECT_TRUE(runs.EachOnce());
  }
}

TEST(ParallelCrewTest, AnExceptionStopsTheLoopAndReachesTheCaller) {
  plat::ParallelCrew crew(4);
  Runs runs(1000);
  try {
    crew.For(1000, [&](std::size_t slot, std::size_t i) {
      runs.Run(slot, i);
      if (i == 10) throw std::runtime_error("index 10");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ADD_FAILURE() << "no exception reached the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "index 10");
  }
  int ran = 0;
  for (const auto& t : runs.times) {
    ran += t.load() > 0;
    EXPECT_LE(t.load(), 1);
  }
  EXPECT_LT(ran, 1000) << "the loop went on after the exception";
  // The crew's next loop is whole, and throws nothing.
  Runs after(100);
  crew.For(100, [&](std::size_t slot, std::size_t i) { after.Run(slot, i); });
  EXPECT_TRUE(after.EachOnce());
}

}  // namespace
