// What the stroke font drew for a glyph, kept between redraws.
//
// Rasterising a glyph's pen strokes is most of a stroke-font redraw. A
// glyph's strokes depend on the glyph, the cell and em, the pen and where
// the pen position falls within a pixel (its phase); moved by whole pixels
// they cover the same pixels moved by as much. So a glyph drawn once is
// kept as its recording (cell fill and pen masks as runs) with the pixel it
// was drawn at, and the next glyph with the same key replays it moved
// there. The cache is bounded in bytes, the most recently used kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>

#include "strokefont/stroke_coverage.h"

struct CStrokeGlyphKey {
  std::uint64_t set;     // glyph set id
  int code;              // JIS X 0208
  bool half;             // compressed half-width form
  std::int64_t cell;     // pixels of the em
  int em;
  int pen;               // pen width in font units
  std::int64_t phase;    // (x * cell * 64) mod (em * 64): the pen position within its pixel
  int y;                 // pen y in font units
  friend auto operator<=>(const CStrokeGlyphKey&, const CStrokeGlyphKey&) = default;
};

struct CStrokeGlyphEntry {
  std::shared_ptr<const CStrokeCoverage::Recording> recording;
  std::int64_t originX;  // the pixel column the recording's pen position lies in
};

class CStrokeGlyphCache {
 public:
  static constexpr std::size_t kBytes = 16u << 20;

  static bool Find(const CStrokeGlyphKey& key, CStrokeGlyphEntry& entry);
  static void Keep(const CStrokeGlyphKey& key, const CStrokeGlyphEntry& entry);
  static void Clear();
};
