// Rows of one-bit samples turned into runs, word by word, against the
// pixel-by-pixel definition.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/bit_row.h"

namespace {

// Widths around the word and byte edges, and a factor-64 glyph's row.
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
        }
}

TEST(BitRow, NothingForAnEmptyRow) {
  const std::uint8_t row[2] = {0xFF, 0xFF};
  std::vector<std::int32_t> runs;
  plat::AppendRowRuns(row, 0, 0, runs);
  EXPECT_TRUE(runs.empty());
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
