// A loop whose iterations run on several threads: the one way the program
// spreads work over cores.
//
// ParallelFor(count, maxThreads, fn) calls fn(slot, index) once for every
// index in [0, count) and returns when all are done. The calling thread
// works as slot 0; helper threads, started for the call and ended before it
// returns, work as slots 1, 2, ...; each thread takes the next index no
// thread has taken yet. The rule: a slot is one thread's for the whole
// call, so what fn keeps per slot (a bitmap, a rasteriser, a font) is never
// used by two threads at once, while everything else fn touches it shares
// with the other threads.
//
// At most min(count, maxThreads) threads run (one for a maxThreads of 0).
// When no more threads can be had, the work runs on fewer, on the calling
// thread alone at worst; the number that ran is returned (0 for a count of
// 0), and every slot is below it. An exception thrown by fn stops the
// threads from taking more indices (those not taken are not run) and is
// thrown again to the caller once every thread has stopped: the first one,
// if several threw.
//
// A loop inside a loop's body runs on the thread that calls it alone: the
// outer loop has the cores (UsableCores() is 1 there), and threads are not
// started by the hundred.
//
// A ParallelCrew runs its loops the same way on threads it keeps from loop
// to loop: slot k's thread is the same one in every loop of the crew, so
// that what a thread keeps of its own (the fonts of platform/font.h are
// made per thread, with their glyphs) is there again in the next loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace plat {

// The cores the program may spread work over: the processors the process
// may run on (its CPU affinity, as taskset sets it), at least 1; 1 inside
// the body of a parallel loop.
std::size_t UsableCores();

namespace detail {
using LoopBody = void (*)(const void* fn, std::size_t slot, std::size_t index);
std::size_t RunParallel(std::size_t count, std::size_t maxThreads, LoopBody body, const void* fn);

template <typename Fn>
LoopBody BodyOf() {
  using Callable = std::remove_reference_t<Fn>;
  return [](const void* f, std::size_t slot, std::size_t index) {
    (*const_cast<Callable*>(static_cast<const Callable*>(f)))(slot, index);
  };
}
}  // namespace detail

template <typename Fn>
std::size_t ParallelFor(std::size_t count, std::size_t maxThreads, Fn&& fn) {
  return detail::RunParallel(count, maxThreads, detail::BodyOf<Fn>(), std::addressof(fn));
}

// Threads for loops run again and again. For(count, fn) is ParallelFor(count,
// maxThreads, fn) on the crew's threads: the caller works as slot 0, and
// the helper of each other slot is the thread that had it in the crew's
// earlier loops; helpers are started by the first loop that wants them
// and end with the crew. When no more threads can be had the loop runs on
// those the crew has. One thread at a time runs the crew's loops.
class ParallelCrew {
 public:
  explicit ParallelCrew(std::size_t maxThreads);
  ~ParallelCrew();
  ParallelCrew(const ParallelCrew&) = delete;
  ParallelCrew& operator=(const ParallelCrew&) = delete;

  template <typename Fn>
  std::size_t For(std::size_t count, Fn&& fn) {
    return Run(count, detail::BodyOf<Fn>(), std::addressof(fn));
  }
  // The helpers started so far.
  std::size_t Helpers() const;

 private:
  std::size_t Run(std::size_t count, detail::LoopBody body, const void* fn);
  // A helper's life: the loops after the `seen`th, as slot `slot`.
  void Help(std::size_t slot, std::size_t seen);
  // Takes and runs indices of the loop under way until none is left or
  // one threw.
  void Work(std::size_t slot);

  const std::size_t maxThreads_;
  std::vector<std::thread> helpers_;  // the caller's alone
  mutable std::mutex mutex_;
  std::condition_variable start_, finished_;
  // The loop under way, guarded by mutex_ but for `next_` and `stop_`.
  std::size_t loop_ = 0;          // counts the loops begun
  std::size_t helping_ = 0;       // helpers still in the loop
  std::size_t wanted_ = 0;        // slots below it take part
  bool quit_ = false;
  std::size_t count_ = 0;
  detail::LoopBody body_ = nullptr;
  const void* fn_ = nullptr;
  std::exception_ptr failure_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace plat
