// Rows of one-bit samples packed in 64-bit words (bit i of the row is bit
// i % 64 of word i / 64): setting and clearing ranges, and counting the set
// bits of consecutive blocks. What the renderers count ink with.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plat {

// Sets (or clears) bits a .. b-1; nothing when a >= b.
inline void SetBitRange(std::uint64_t* words, std::int64_t a, std::int64_t b, bool set = true) {
  if (a >= b) return;
  const std::int64_t wa = a >> 6, wb = (b - 1) >> 6;
  const std::uint64_t first = ~std::uint64_t{0} << (a & 63);
  const std::uint64_t last = ~std::uint64_t{0} >> (63 - ((b - 1) & 63));
  auto apply = [&](std::int64_t w, std::uint64_t m) {
    std::uint64_t& word = words[static_cast<std::size_t>(w)];
    word = set ? (word | m) : (word & ~m);
  };
  if (wa == wb) {
    apply(wa, first & last);
    return;
  }
  apply(wa, first);
  for (std::int64_t w = wa + 1; w < wb; ++w) apply(w, ~std::uint64_t{0});
  apply(wb, last);
}

// The set bits of a word, without needing the processor's popcount
// instruction (the baseline x86-64 has none; the library call is slow).
inline std::uint32_t PopCount(std::uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<std::uint32_t>((v * 0x0101010101010101ull) >> 56);
}

// The set bits among a .. b-1.
inline std::uint32_t CountBitRange(const std::uint64_t* words, std::int64_t a, std::int64_t b) {
  std::uint32_t n = 0;
  while (a < b) {
    const std::int64_t w = a >> 6;
    const std::int64_t end = std::min(b, (w + 1) << 6);
    std::uint64_t word = words[static_cast<std::size_t>(w)] >> (a & 63);
    const std::int64_t len = end - a;
    if (len < 64) word &= (std::uint64_t{1} << len) - 1;
    n += PopCount(word);
    a = end;
  }
  return n;
}

// Adds to counts[i] the set bits of block i (bits i*f .. i*f+f-1, cut at
// span), for each of the n blocks.
inline void AddBlockCounts(const std::uint64_t* words, std::int64_t span, std::int64_t f,
                           std::uint32_t* counts, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t a = static_cast<std::int64_t>(i) * f;
    const std::int64_t b = std::min(a + f, span);
    if (a >= b) break;
    counts[i] += CountBitRange(words, a, b);
  }
}

// Appends, as begin, end pairs moved right by `offset`, the runs of set
// pixels of a one-bit row (most significant bit first) of `width` pixels.
// `words` is scratch space.
inline void AppendRowRuns(const std::uint8_t* bits, int width, int offset,
                          std::vector<std::int32_t>& runs, std::vector<std::uint64_t>& words) {
  if (width <= 0) return;
  const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
  words.assign((bytes + 7) / 8, 0);
  // Eight bytes at a time, most significant first; the last word takes what
  // is left, and nothing beyond the width.
  const std::size_t whole = bytes / 8;
  for (std::size_t k = 0; k < whole; ++k) {
    std::uint64_t w;
    std::memcpy(&w, bits + 8 * k, 8);
    words[k] = __builtin_bswap64(w);
  }
  for (std::size_t i = whole * 8; i < bytes; ++i) words[whole] |= std::uint64_t{bits[i]} << (56 - 8 * (i & 7));
  words[static_cast<std::size_t>(width - 1) >> 6] &= ~std::uint64_t{0} << (63 - ((width - 1) & 63));
  // The first column at or after x whose bit is `set`; width when none.
  auto next = [&](int x, bool set) {
    std::size_t k = static_cast<std::size_t>(x) >> 6;
    std::uint64_t m = (set ? words[k] : ~words[k]) & (~std::uint64_t{0} >> (x & 63));
    while (m == 0) {
      if (++k >= words.size()) return width;
      m = set ? words[k] : ~words[k];
    }
    return std::min(static_cast<int>(k * 64) + std::countl_zero(m), width);
  };
  for (int x = next(0, true); x < width;) {
    const int end = next(x, false);
    runs.push_back(offset + x);
    runs.push_back(offset + end);
    if (end >= width) break;
    x = next(end, true);
  }
}

}  // namespace plat
