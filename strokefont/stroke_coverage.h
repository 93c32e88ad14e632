// The stroke font's oversampled surface without its pixels.
//
// The engine draws a line's glyphs black on white: each glyph clears its
// cell to white, then strokes its pen paths in black, so a later glyph's
// cell can wipe out ink of an earlier one. This sink keeps those fills and
// pen masks, in order, as runs per row; a row of samples is rebuilt from
// them when the reduction asks for it. A sample is ink (black, exactly 0)
// when the last operation covering it drew black. Memory grows with the
// runs of the strokes, not with the surface, so a line at factor 64 of any
// length can be counted.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dc.h"

class CStrokeCoverage : public plat::RasterSink {
 public:
  // A white surface of width x height samples.
  CStrokeCoverage(std::int64_t width, std::int64_t height);

  void FillRect(const plat::RECT& rect, plat::Pixel colour) override;
  void FillMask(const plat::StrokeMask& mask, plat::Pixel colour) override;

  // Ink samples of the blocks firstColumn .. firstColumn + counts.size() - 1
  // of block row `row`, blocks of factor x factor samples. Samples outside
  // the surface count as paper.
  void CountRow(std::int64_t row, std::int64_t firstColumn, int factor,
                std::vector<std::uint32_t>& counts);

 private:
  struct Op {
    int top, bottom;        // rows covered
    bool ink;               // black, else white
    int left, right;        // a rectangle's columns (runs empty)
    std::uint32_t rowStart; // a mask's first row in rowRuns_, or ~0u
  };

  std::int64_t width_, height_;
  std::vector<Op> ops_;
  // Per mask row: the index of its first run in runs_; one extra entry ends
  // the mask's last row.
  std::vector<std::uint32_t> rowRuns_;
  std::vector<std::int32_t> runs_;  // begin, end pairs, surface columns
  std::vector<std::uint64_t> rowBits_;
};
