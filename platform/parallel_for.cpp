#include "platform/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace plat {

std::size_t UsableCores() { return std::max(1u, std::thread::hardware_concurrency()); }

namespace detail {

std::size_t RunParallel(std::size_t count, std::size_t maxThreads, LoopBody body, const void* fn) {
  if (count == 0) return 0;
  const std::size_t wanted = std::min(count, std::max<std::size_t>(1, maxThreads));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex failureMutex;
  std::exception_ptr failure;  // guarded by failureMutex
  auto work = [&](std::size_t slot) {
    try {
      for (std::size_t i; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;)
        body(fn, slot, i);
    } catch (...) {
      stop = true;
      const std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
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
}  // namespace plat
