// Ink coverage of a line of text rasterised at a large size, block by block,
// without the large image.
//
// The oversampling renderer draws a line black on white into a W x H image
// and counts, for each factor x factor block, the samples that came out
// black. The platform's text is bilevel, so a sample is black exactly where
// a glyph bitmap has a bit set inside the image: this class lays the text out
// as the device context's DrawText does (format 0 at (0, 0), clipped to the
// image), takes each glyph as runs of set bits per row (CGlyphRuns, cached
// between redraws), and counts the union of those runs one row of blocks at
// a time. Memory grows with the outline's runs, not with W x H, so a
// factor-64 line of any length can be counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "render/glyph_runs.h"

class CInkBlocks {
 public:
  // font: the large font; the text is laid out from (0, 0) of a width x
  // height image (format 0: a new line at each line feed). Only blocks in
  // the first `columns` x `rows` will be asked for, so glyphs beyond them are
  // not rendered.
  CInkBlocks(const plat::FontInstance& font, std::string_view text, std::int64_t width,
             std::int64_t height, int factor, std::int64_t columns, std::int64_t rows);
  ~CInkBlocks();

  // Ink samples of blocks (firstColumn .. firstColumn + counts.size() - 1)
  // of block row `row`. Samples outside the image count as paper.
  void CountRow(std::int64_t row, std::int64_t firstColumn, std::vector<std::uint32_t>& counts);

  // The same, by a row of bits per sample row: the plain way, kept as the
  // definition CountRow is tested against.
  void CountRowReference(std::int64_t row, std::int64_t firstColumn,
                         std::vector<std::uint32_t>& counts);

 private:
  // The samples x0 .. x1 - 1, y0 .. y1 - 1 that the blocks asked for cover
  // within the image; false when they cover none.
  bool Samples(std::int64_t row, std::int64_t firstColumn, std::size_t columns, std::int64_t& x0,
               std::int64_t& x1, std::int64_t& y0, std::int64_t& y1) const;

  struct Placed {
    const CGlyphRuns* glyph;
    std::int64_t x;  // image position of the glyph bitmap's left column
    std::int64_t y;  // image position of its top row
  };

  std::int64_t width_, height_;
  int factor_;
  std::vector<std::shared_ptr<const CGlyphRuns>> glyphs_;  // held while counting
  std::vector<Placed> placed_;
  std::vector<const Placed*> active_;
  std::vector<std::pair<std::int64_t, std::int64_t>> runs_;
  std::vector<const Placed*> order_;  // active_ from left to right
  std::vector<std::uint64_t> rowBits_;
};
