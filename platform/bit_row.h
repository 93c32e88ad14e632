// Rows of one-bit samples packed in 64-bit words (bit i of the row is bit
// i % 64 of word i / 64): setting and clearing ranges, and counting the set
// bits of consecutive blocks. What the renderers count ink with.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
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
// span), for each of the n blocks, block by block: the definition
// AddBlockCounts keeps.
inline void AddBlockCountsReference(const std::uint64_t* words, std::int64_t span, std::int64_t f,
                                    std::uint32_t* counts, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t a = static_cast<std::int64_t>(i) * f;
    const std::int64_t b = std::min(a + f, span);
    if (a >= b) break;
    counts[i] += CountBitRange(words, a, b);
  }
}

// AddBlockCountsReference. Blocks of a power of two up to 64 never straddle
// a word: a word without ink is skipped, and one reduction to fields of f
// bits counts all of a word's blocks at once.
inline void AddBlockCounts(const std::uint64_t* words, std::int64_t span, std::int64_t f,
                           std::uint32_t* counts, std::size_t n) {
  if (f < 1 || f > 64 || (f & (f - 1)) != 0 || span <= 0) {
    AddBlockCountsReference(words, span, f, counts, n);
    return;
  }
  const std::int64_t blocks = std::min<std::int64_t>(static_cast<std::int64_t>(n), (span + f - 1) / f);
  const std::int64_t perWord = 64 / f;
  const std::int64_t wordCount = (std::min(blocks * f, span) + 63) / 64;
  const std::uint64_t field = f == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << f) - 1;
  for (std::int64_t k = 0; k < wordCount; ++k) {
    std::uint64_t v = words[k];
    if (k == (span - 1) >> 6 && (span & 63) != 0) v &= (std::uint64_t{1} << (span & 63)) - 1;
    if (v == 0) continue;
    if (f >= 2) v = v - ((v >> 1) & 0x5555555555555555ull);
    if (f >= 4) v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    if (f >= 8) v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    if (f >= 16) v = (v + (v >> 8)) & 0x00FF00FF00FF00FFull;
    if (f >= 32) v = (v + (v >> 16)) & 0x0000FFFF0000FFFFull;
    if (f >= 64) v = (v + (v >> 32)) & 0xFFFFFFFFull;
    const std::int64_t first = k * perWord;
    const std::int64_t last = std::min(first + perWord, blocks);
    for (std::int64_t i = first; i < last; ++i, v >>= (f & 63))
      counts[i] += static_cast<std::uint32_t>(v & field);
  }
}

namespace detail {
// AppendRowRuns, and with kClear the row's bytes left zero as they are read.
template <bool kClear>
inline void RowRuns(std::conditional_t<kClear, std::uint8_t*, const std::uint8_t*> bits, int width, int offset,
                    std::vector<std::int32_t>& runs) {
  if (width <= 0) return;
  const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
  const std::size_t whole = bytes / 8;
  const std::size_t words = (bytes + 7) / 8;
  auto raw = [bits](std::size_t k) {
    std::uint64_t w;
    std::memcpy(&w, bits + 8 * k, 8);
    return w;
  };
  bool inRun = false;
  int start = 0;
  for (std::size_t k = 0; k < words; ++k) {
    // Whole words of the current colour, in a loop of their own.
    if (!inRun) {
      while (k < whole && raw(k) == 0) ++k;
    } else {
      while (k < whole && raw(k) == ~std::uint64_t{0}) {
        if constexpr (kClear) std::memset(bits + 8 * k, 0, 8);
        ++k;
      }
    }
    if (k >= words) break;
    std::uint64_t w = 0;
    if (k < whole) {
      w = __builtin_bswap64(raw(k));
      if constexpr (kClear) std::memset(bits + 8 * k, 0, 8);
    } else {
      for (std::size_t i = 8 * k; i < bytes; ++i) w |= std::uint64_t{bits[i]} << (56 - 8 * (i - 8 * k));
      if constexpr (kClear) std::memset(bits + 8 * k, 0, bytes - 8 * k);
    }
    if (k + 1 == words) w &= ~std::uint64_t{0} << (63 - ((width - 1) & 63));  // nothing beyond the width
    const int base = static_cast<int>(k * 64);
    int pos = 0;
    while (pos < 64) {
      const std::uint64_t m = (inRun ? ~w : w) & (~std::uint64_t{0} >> pos);
      if (m == 0) break;
      pos = std::countl_zero(m);
      if (inRun) {
        runs.push_back(offset + start);
        runs.push_back(offset + base + pos);
      } else {
        start = base + pos;
      }
      inRun = !inRun;
    }
  }
  if (inRun) {
    runs.push_back(offset + start);
    runs.push_back(offset + width);
  }
}
}  // namespace detail

// Appends, as begin, end pairs moved right by `offset`, the runs of set
// pixels of a one-bit row (most significant bit first) of `width` pixels.
// Eight bytes at a time: a word without a change of colour costs one test.
inline void AppendRowRuns(const std::uint8_t* bits, int width, int offset,
                          std::vector<std::int32_t>& runs) {
  detail::RowRuns<false>(bits, width, offset, runs);
}

// AppendRowRuns, leaving the row's (width + 7) / 8 bytes zero: a bitmap read
// once and made ready for the next glyph in the same pass.
inline void TakeRowRuns(std::uint8_t* bits, int width, int offset, std::vector<std::int32_t>& runs) {
  detail::RowRuns<true>(bits, width, offset, runs);
}

// The same runs, pixel by pixel: the definition AppendRowRuns keeps.
inline void AppendRowRunsReference(const std::uint8_t* bits, int width, int offset,
                                   std::vector<std::int32_t>& runs) {
  auto set = [&](int x) { return (bits[x >> 3] & (0x80u >> (x & 7))) != 0; };
  for (int x = 0; x < width;) {
    if (!set(x)) {
      ++x;
      continue;
    }
    const int begin = x;
    while (x < width && set(x)) ++x;
    runs.push_back(offset + begin);
    runs.push_back(offset + x);
  }
}

}  // namespace plat
