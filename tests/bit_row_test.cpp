// Rows of one-bit samples turned into runs, word by word, against the
// pixel-by-pixel definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/bit_row.h"

namespace {

// Widths around the word and byte edges, and a factor-64 glyph's row: read,
// and taken from a bitmap that is used again.
TEST(BitRow, RunsMatchThePixelByPixelReading) {
  std::mt19937 random(1234);
  const int widths[] = {1, 7, 8, 9, 63, 64, 65, 127, 128, 129, 200, 6144};
  // Chances in 256 that a pixel differs from its left neighbour: sparse
  // edges, long runs, and noise.
  const int changes[] = {0, 2, 40, 128, 255};
  for (int width : widths)
    for (int change : changes)
      for (int fill : {0, 1})
        for (int trial = 0; trial < 8; ++trial) {
          const int pitch = (width + 7) / 8 + 3;
          // Bits beyond the width are set: they must not show.
          std::vector<std::uint8_t> row(static_cast<std::size_t>(pitch), 0xFF);
          bool on = fill != 0;
          for (int x = 0; x < width; ++x) {
            if (static_cast<int>(random() & 255) < change) on = !on;
            if (!on) row[static_cast<std::size_t>(x >> 3)] &= static_cast<std::uint8_t>(~(0x80u >> (x & 7)));
          }
          const int offset = static_cast<int>(random() % 100) - 50;
          std::vector<std::int32_t> fast{7, 8}, reference{7, 8};  // appended after what is there
          plat::AppendRowRuns(row.data(), width, offset, fast);
          plat::AppendRowRunsReference(row.data(), width, offset, reference);
          ASSERT_EQ(fast, reference) << "width " << width << " change " << change << " fill " << fill;
          // Taken, the same runs, and the row's bytes left zero (those beyond as they were).
          std::vector<std::int32_t> taken{7, 8};
          std::vector<std::uint8_t> cleared = row;
          plat::TakeRowRuns(cleared.data(), width, offset, taken);
          ASSERT_EQ(taken, reference) << "width " << width << " change " << change << " fill " << fill;
          std::vector<std::uint8_t> expected(cleared.size(), 0xFF);
          std::fill_n(expected.begin(), (width + 7) / 8, std::uint8_t{0});
          ASSERT_EQ(cleared, expected) << "width " << width << " change " << change << " fill " << fill;
        }
}

TEST(BitRow, NothingForAnEmptyRow) {
  const std::uint8_t row[2] = {0xFF, 0xFF};
  std::vector<std::int32_t> runs;
  plat::AppendRowRuns(row, 0, 0, runs);
  EXPECT_TRUE(runs.empty());
}

// Every factor, spans that end inside a block and a word, fewer blocks
// asked for than the span holds and more; counts add to what is there.
TEST(BitRow, BlockCountsMatchTheBlockByBlockCount) {
  std::mt19937_64 random(4321);
  for (std::int64_t f : {1, 2, 3, 4, 5, 8, 16, 32, 64})
    for (std::int64_t span : {1, 7, 63, 64, 65, 130, 200, 511, 512, 1000})
      for (int trial = 0; trial < 6; ++trial) {
        std::vector<std::uint64_t> words(static_cast<std::size_t>((span + 63) / 64 + 1));
        for (std::uint64_t& w : words) {
          switch (trial % 3) {
            case 0: w = random(); break;
            case 1: w = random() & random() & random(); break;  // sparse
            default: w = (random() & 3) == 0 ? 0 : ~std::uint64_t{0}; break;
          }
        }
        const std::size_t blocks = static_cast<std::size_t>((span + f - 1) / f);
        for (std::size_t n : {blocks, blocks + 3, blocks / 2}) {
          std::vector<std::uint32_t> fast(n + 1, 5), reference(n + 1, 5);
          plat::AddBlockCounts(words.data(), span, f, fast.data(), n);
          plat::AddBlockCountsReference(words.data(), span, f, reference.data(), n);
          ASSERT_EQ(fast, reference) << "factor " << f << " span " << span << " blocks " << n;
        }
      }
}

TEST(BitRow, PopCountAgreesWithTheLibrary) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 10000; ++i) {
    const std::uint64_t v = random() & random();  // denser and sparser words both
    ASSERT_EQ(plat::PopCount(v), static_cast<std::uint32_t>(std::popcount(v)));
  }
  EXPECT_EQ(plat::PopCount(~std::uint64_t{0}), 64u);
}

}  // namespace
