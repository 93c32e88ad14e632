#include "platform/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace plat {

namespace {

// Whether this thread is running a parallel loop's body.
thread_local bool t_inLoop = false;

// Marks the thread as in a loop's body for as long as it lives.
class InLoop {
 public:
  InLoop() : was_(std::exchange(t_inLoop, true)) {}
  ~InLoop() { t_inLoop = was_; }
  InLoop(const InLoop&) = delete;
  InLoop& operator=(const InLoop&) = delete;

 private:
  bool was_;
};

std::size_t AffinityCores() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// A thread's part of a loop: takes and runs the next index no thread has
// taken until none is left below count or one threw. The first exception
// (failure, under failureMutex) stops every thread from taking more.
void TakeIndices(std::size_t slot, std::size_t count, detail::LoopBody body, const void* fn,
                 std::atomic<std::size_t>& next, std::atomic<bool>& stop, std::mutex& failureMutex,
                 std::exception_ptr& failure) {
  const InLoop inLoop;
  try {
    for (std::size_t i; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;)
      body(fn, slot, i);
  } catch (...) {
    stop = true;
    const std::lock_guard lock(failureMutex);
    if (!failure) failure = std::current_exception();
  }
}

}  // namespace

std::size_t UsableCores() { return t_inLoop ? 1 : AffinityCores(); }

namespace detail {

std::size_t RunParallel(std::size_t count, std::size_t maxThreads, LoopBody body, const void* fn) {
  if (count == 0) return 0;
  // A loop inside a loop's body: on this thread alone.
  const std::size_t wanted = t_inLoop ? 1 : std::min(count, std::max<std::size_t>(1, maxThreads));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex failureMutex;
  std::exception_ptr failure;  // guarded by failureMutex
  auto work = [&](std::size_t slot) { TakeIndices(slot, count, body, fn, next, stop, failureMutex, failure); };
  std::vector<std::thread> helpers;
  helpers.reserve(wanted - 1);
  for (std::size_t slot = 1; slot < wanted; ++slot) {
    try {
      helpers.emplace_back(work, slot);
    } catch (const std::system_error&) {
      break;  // no thread to be had: fewer helpers
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  work(0);
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
  return helpers.size() + 1;
}

}  // namespace detail

ParallelCrew::ParallelCrew(std::size_t maxThreads) : maxThreads_(std::max<std::size_t>(1, maxThreads)) {}

ParallelCrew::~ParallelCrew() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  start_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

std::size_t ParallelCrew::Helpers() const { return helpers_.size(); }

void ParallelCrew::Work(std::size_t slot) { TakeIndices(slot, count_, body_, fn_, next_, stop_, mutex_, failure_); }

void ParallelCrew::Help(std::size_t slot, std::size_t seen) {
  std::unique_lock lock(mutex_);
  for (;;) {
    start_.wait(lock, [&] { return quit_ || loop_ != seen; });
    if (quit_) return;
    seen = loop_;
    if (slot >= wanted_) continue;  // a loop of fewer slots
    lock.unlock();
    Work(slot);
    lock.lock();
    if (--helping_ == 0) finished_.notify_all();
  }
}

std::size_t ParallelCrew::Run(std::size_t count, detail::LoopBody body, const void* fn) {
  if (count == 0) return 0;
  // Inside a loop's body: on this thread alone, as ParallelFor.
  if (t_inLoop) return detail::RunParallel(count, 1, body, fn);
  const std::size_t wanted = std::min(count, maxThreads_);
  // The helpers this loop wants that the crew has not started yet.
  while (helpers_.size() + 1 < wanted) {
    try {
      // Started between loops: the next one is its first.
      const std::size_t slot = helpers_.size() + 1, begun = loop_;
      helpers_.emplace_back([this, slot, begun] { Help(slot, begun); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the crew as it is
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  const std::size_t slots = std::min(wanted, helpers_.size() + 1);
  {
    const std::lock_guard lock(mutex_);
    count_ = count;
    body_ = body;
    fn_ = fn;
    failure_ = nullptr;
    next_ = 0;
    stop_ = false;
    wanted_ = slots;
    helping_ = slots - 1;
    ++loop_;
  }
  start_.notify_all();
  Work(0);
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return helping_ == 0; });
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
  return slots;
}

}  // namespace plat
