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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dc.h"

class CStrokeCoverage : public plat::RasterSink {
 public:
  // What was drawn, in order: rectangles and pen masks as runs.
  struct Recording {
    struct Op {
      int top, bottom;          // rows covered
      int left, right;          // columns covered
      bool ink;                 // black, else white
      std::uint32_t rowStart;   // a mask's first row in rowRuns, or ~0u for a rectangle
    };
    std::vector<Op> ops;
    // Per mask row: the index of its first run in runs; one extra entry ends
    // each mask's last row.
    std::vector<std::uint32_t> rowRuns;
    std::vector<std::int32_t> runs;  // begin, end pairs of columns
    std::size_t Bytes() const;
  };

  // A white surface of width x height samples.
  CStrokeCoverage(std::int64_t width, std::int64_t height);

  void FillRect(const plat::RECT& rect, plat::Pixel colour) override;
  void FillMask(const plat::StrokeMask& mask, plat::Pixel colour) override;

  // Everything a recording holds, moved right by dx columns, drawn after
  // what is there. The recording is kept alive while this surface needs it.
  void Add(std::shared_ptr<const Recording> recording, int dx);
  // What was drawn here directly (not added recordings), handed over.
  std::shared_ptr<const Recording> TakeRecording();

  // Ink samples of the blocks firstColumn .. firstColumn + counts.size() - 1
  // of block row `row`, blocks of factor x factor samples. Samples outside
  // the surface count as paper.
  void CountRow(std::int64_t row, std::int64_t firstColumn, int factor,
                std::vector<std::uint32_t>& counts);

 private:
  struct Item {
    const Recording* recording;
    std::uint32_t op;
    int dx;
  };

  std::int64_t width_, height_;
  std::shared_ptr<Recording> own_;
  std::vector<std::shared_ptr<const Recording>> added_;
  std::vector<Item> items_;  // every operation, in drawing order
  std::vector<const Item*> active_;
  std::vector<std::uint64_t> rowBits_;
};
