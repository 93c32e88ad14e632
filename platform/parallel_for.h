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
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace plat {

// The cores the program may spread work over: the processors the system
// has online, at least 1.
std::size_t UsableCores();

namespace detail {
using LoopBody = void (*)(const void* fn, std::size_t slot, std::size_t index);
std::size_t RunParallel(std::size_t count, std::size_t maxThreads, LoopBody body, const void* fn);
}  // namespace detail

template <typename Fn>
std::size_t ParallelFor(std::size_t count, std::size_t maxThreads, Fn&& fn) {
  using Callable = std::remove_reference_t<Fn>;
  return detail::RunParallel(
      count, maxThreads,
      [](const void* f, std::size_t slot, std::size_t index) {
        (*const_cast<Callable*>(static_cast<const Callable*>(f)))(slot, index);
      },
      std::addressof(fn));
}

}  // namespace plat
